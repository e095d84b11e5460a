#pragma once

#include <QString>

class QWidget;

// What the counter keeps between runs for its operator, with QSettings in
// the operator's configuration folder ($XDG_CONFIG_HOME/kvpayment/
// kvcounter.ini, else ~/.config/...): the main window's size and
// position, the last server named with --server and the last language.
// Nothing secret is kept here.
namespace CounterSettings {

// The last --server and --language; empty when never given.
QString LastServer();
QString LastLanguage();
void RememberServer(const QString& url);
void RememberLanguage(const QString& language);

// Puts `window` where it was when it was last closed; without a kept place
// (or when that place is on no screen now) it takes its default size,
// limited to the screen's free area, in the middle of the screen.
void RestoreWindow(QWidget& window, int defaultWidth, int defaultHeight);
void RememberWindow(const QWidget& window);

}  // namespace CounterSettings
