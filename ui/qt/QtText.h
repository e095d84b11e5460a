#pragma once

#include <QString>
#include <QStringList>

#include "controls/TextFormat.h"
#include "core/QLString.h"

// The edge between the module's texts and Qt's. Module texts are GBK (Big5
// when the process's code page is 950, a traditional-Chinese operator);
// Qt holds UTF-16. Sources of this folder are compiled with UTF-8 literals.

// The operator's text as Qt shows it. Bytes that are no valid character of
// the code page each become U+FFFD, so a damaged server text still shows
// what can be read of it.
QString ToQt(const QLString& text);

// The Qt text in the operator's code page; false (and `out` untouched) when
// some character has no equivalent there.
bool FromQt(const QString& text, QLString& out);
// The same, dropping what has no equivalent.
QLString FromQtLossy(const QString& text);

// The message-box and dialog languages of the operator, from the code page:
// 936 simplified Chinese, 950 traditional Chinese, anything else English.
enum class TQtLanguage { English, Simplified, Traditional };
TQtLanguage OperatorLanguage();
// One of three texts, by the operator's language.
QString ByLanguage(const char* english, const char* simplified, const char* traditional);

// Qt's own texts (the file dialog, the buttons of its dialogs, a line
// edit's menu) in the operator's language, from Qt's translations
// (qt6-translations-l10n). False when they are not installed; Qt then
// speaks English.
bool InstallQtTranslations();

// A model's alignment as Qt aligns a field or a cell (vertically centred).
Qt::Alignment QtAlignment(TAlignment alignment);

// A file dialog filter as the system writes it ("Text files (*.txt)|*.txt|
// All files (*.*)|*.*": descriptions and patterns in turn, patterns joined
// by ";") as Qt's name filters ("Text files (*.txt)", "All files (*)"),
// one per pair in the order the pairs are numbered (an empty description is
// skipped, as the file dialog model skips it).
QStringList QtNameFilters(const QString& filter);
// The name filters of an open dialog with, first, one that shows every
// file type of the others ("Files accepted (*.txt *.xls)"), so that the
// operator sees all the files the window takes at once. Filters that match
// any file take no part; fewer than two kinds of files need no such line
// and come back unchanged.
QStringList WithAllAcceptedFirst(const QStringList& filters);
