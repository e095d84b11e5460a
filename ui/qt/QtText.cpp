/*
 * Converts text between the operator's code page and Qt's UTF-16, and picks the operator's
 * language from the system code page. ToQt and FromQt first try to convert the whole text at once.
 * When that fails, ToQt and FromQtLossy fall back to one character at a time, so only the bad part
 * is lost. ByLanguage and InstallQtTranslations both branch on OperatorLanguage, so the module's
 * texts and Qt's own follow the same code page. QtNameFilters turns the system's pipe-separated
 * filter into Qt name filters, and WithAllAcceptedFirst can put a combined filter in front of
 * them.
 */
#include "ui/qt/QtText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <string>

#include "core/CodePage.h"
#include "core/SystemCodePage.h"

namespace {

// A byte in 0x81–0xFE starts a two-byte character; a byte below 0x80 is a single ASCII character.
bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

}  // namespace

QString ToQt(const QLString& text) {
  std::string utf8;
  const CodePage from = OperatorCodePage();
  // Fast path. If the whole text fails to convert, the loop below starts again from the first
  // byte.
  if (ConvertCodePage(text, from, CodePage::Utf8, utf8)) return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  // Character by character, so one bad byte costs one replacement mark.
  QString out;
  // `i` advances by the bytes each step used: 1 for ASCII or a lone byte, 2 for a lead byte with
  // its trail. For the bytes 41 B0 A1 FF, the steps are 'A', then B0 A1 as one pair, then FF tried
  // alone because no trail follows it.
  for (size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += QChar(b);
      ++i;
      continue;
    }
    std::string one;
    // A lead byte is paired only when a trail byte follows. A lead byte at the end, or a pair the
    // code page rejects, is tried alone in the next branch.
    if (IsLeadByte(b) && i + 1 < text.size() &&
        ConvertCodePage(std::string_view(text).substr(i, 2), from, CodePage::Utf8, one)) {
      out += QString::fromUtf8(one.data(), qsizetype(one.size()));
      i += 2;
    } else if (ConvertCodePage(std::string_view(text).substr(i, 1), from, CodePage::Utf8, one)) {
      out += QString::fromUtf8(one.data(), qsizetype(one.size()));  // the euro sign 0x80
      ++i;
    } else {
      // Only this one byte is replaced; a rejected pair's trail byte is read on its own at the
      // next step.
      out += QChar(QChar::ReplacementCharacter);
      ++i;
    }
  }
  return out;
}

// All or nothing: `out` is assigned only after the whole conversion succeeded.
bool FromQt(const QString& text, QLString& out) {
  QByteArray utf8 = text.toUtf8();
  std::string converted;
  if (!ConvertCodePage(std::string_view(utf8.constData(), size_t(utf8.size())), CodePage::Utf8, OperatorCodePage(),
                       converted))
    return false;
  out = QLString(std::move(converted));
  return true;
}

QLString FromQtLossy(const QString& text) {
  QLString whole;
  if (FromQt(text, whole)) return whole;
  QLString out;
  const CodePage to = OperatorCodePage();
  // Each code point is converted alone, and only those that convert are appended. A character
  // outside the code page leaves no mark, unlike ToQt's replacement mark.
  for (uint codePoint : text.toUcs4()) {
    QByteArray utf8 = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1).toUtf8();
    std::string one;
    if (ConvertCodePage(std::string_view(utf8.constData(), size_t(utf8.size())), CodePage::Utf8, to, one)) out += one;
  }
  return out;
}

TQtLanguage OperatorLanguage() {
  switch (GetSystemCodePage()) {
    case 936: return TQtLanguage::Simplified;
    case 950: return TQtLanguage::Traditional;
    default: return TQtLanguage::English;
  }
}

QString ByLanguage(const char* english, const char* simplified, const char* traditional) {
  switch (OperatorLanguage()) {
    case TQtLanguage::Simplified: return QString::fromUtf8(simplified);
    case TQtLanguage::Traditional: return QString::fromUtf8(traditional);
    case TQtLanguage::English: break;
  }
  return QString::fromUtf8(english);
}

QStringList QtNameFilters(const QString& filter) {
  // Pairs are read as the file dialog model numbers them (FilterIndex): an
  // empty description is skipped, so "A|*.a||B|*.b" is two pairs.
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // A description needs a part after it; a trailing description with no pattern is dropped.
  for (qsizetype i = 0; i + 1 < parts.size();) {
    QString description = parts[i].trimmed();
    if (description.isEmpty()) {
      ++i;
      continue;
    }
    QString pattern = parts[i + 1].trimmed();
    i += 2;
    QStringList globs;
    for (const QString& glob : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString g = glob.trimmed();
      // "*.*" means any file, also one without a suffix.
      globs << (g == QLatin1String("*.*") ? QStringLiteral("*") : g);
    }
    // A pattern that is empty or only separators still matches every file.
    if (globs.isEmpty()) globs << QStringLiteral("*");
    // Qt reads the patterns from the last brackets of a filter: a
    // description that shows them already ("Text files (*.txt)") loses them
    // and gets the real ones, so what is shown is what is matched.
    qsizetype open = description.lastIndexOf(QLatin1Char('('));
    // `open > 0` leaves a description that is only brackets, such as "(*.txt)", as it stands.
    // "Text (*.txt)" becomes "Text" before the real patterns are appended.
    if (open > 0 && description.endsWith(QLatin1Char(')'))) description = description.left(open).trimmed();
    out << QStringLiteral("%1 (%2)").arg(description, globs.join(QLatin1Char(' ')));
  }
  return out;
}

// English returns true at once, since Qt's built-in texts need no translator. The translator is
// parented to the application so it lives as long as the application; a failed load deletes it and
// leaves Qt in English.
bool InstallQtTranslations() {
  QString locale;
  switch (OperatorLanguage()) {
    case TQtLanguage::Simplified: locale = QStringLiteral("zh_CN"); break;
    case TQtLanguage::Traditional: locale = QStringLiteral("zh_TW"); break;
    case TQtLanguage::English: return true;
  }
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

QStringList WithAllAcceptedFirst(const QStringList& filters) {
  QStringList globs;
  for (const QString& filter : filters) {
    // Reads the patterns between the last '(' and the closing ')', as QtNameFilters writes them.
    // "*" is skipped, and patterns that differ only in case are kept once.
    const QString patterns = filter.section(QLatin1Char('('), -1).chopped(1);
    for (const QString& glob : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      if (glob == QLatin1String("*")) continue;
      if (!globs.contains(glob, Qt::CaseInsensitive)) globs << glob;
    }
  }
  // Counts the filters that name a file type. "Text (*.txt)" and "All (*)" make one kind, so such
  // a list comes back unchanged.
  int kinds = 0;
  for (const QString& filter : filters)
    if (!filter.endsWith(QLatin1String("(*)"))) ++kinds;
  if (kinds < 2 || globs.isEmpty()) return filters;
  QStringList out;
  out << QStringLiteral("%1 (%2)").arg(ByLanguage("Files accepted", "所有可用文件", "所有可用檔案"),
                                       globs.join(QLatin1Char(' ')));
  out << filters;
  return out;
}

Qt::Alignment QtAlignment(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignCenter;
    case taLeftJustify: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}
