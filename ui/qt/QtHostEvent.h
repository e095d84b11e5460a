#pragma once

#include <QEvent>
#include <cstdint>

// A message to the host's main window (1325, 1328, 1332 ...), delivered as
// a synchronous event: the sender waits until the window's event handler
// has set the answer. From another thread it is delivered on the window's
// thread while the sender blocks.
class THostMessageEvent : public QEvent {
 public:
  THostMessageEvent(unsigned message, uintptr_t wParam, intptr_t lParam)
      : QEvent(EventType()), Message(message), WParam(wParam), LParam(lParam) {}

  static QEvent::Type EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  const unsigned Message;
  const uintptr_t WParam;
  const intptr_t LParam;
  intptr_t Result = 0;
};
