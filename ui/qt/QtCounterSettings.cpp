#include "ui/qt/QtCounterSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {

// Always the same file, whatever the application object is called.
QSettings Settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "kvpayment", "kvcounter"); }

}  // namespace

namespace CounterSettings {

QString LastServer() { return Settings().value("session/server").toString(); }
QString LastLanguage() { return Settings().value("session/language").toString(); }

void RememberServer(const QString& url) { Settings().setValue("session/server", url); }
void RememberLanguage(const QString& language) { Settings().setValue("session/language", language); }

void RestoreWindow(QWidget& window, int defaultWidth, int defaultHeight) {
  const QByteArray kept = Settings().value("window/geometry").toByteArray();
  // restoreGeometry moves a window kept on a screen that is gone back onto
  // one that is there.
  if (!kept.isEmpty() && window.restoreGeometry(kept)) return;
  QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    window.resize(defaultWidth, defaultHeight);
    return;
  }
  const QRect free = screen->availableGeometry();
  QRect place(0, 0, std::min(defaultWidth, free.width()), std::min(defaultHeight, free.height()));
  place.moveCenter(free.center());
  window.setGeometry(place);
}

void RememberWindow(const QWidget& window) { Settings().setValue("window/geometry", window.saveGeometry()); }

}  // namespace CounterSettings
