#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM and SIGINT end the counter as closing it does: the handler only
// writes the signal's number into a pipe (all a signal handler may safely
// do); the event loop reads it and calls `quit`, which lets the program
// leave its loop and run its normal cleanup (the session's logout, the
// temporary folder removed). One instance at a time; the previous handlers
// come back when it goes.
class TQtQuitSignals : public QObject {
 public:
  explicit TQtQuitSignals(std::function<void(int signal)> quit, QObject* parent = nullptr);
  ~TQtQuitSignals() override;

  // The signal that arrived, 0 for none yet.
  int Received() const { return received_; }

 private:
  void Read();

  std::function<void(int)> quit_;
  QSocketNotifier* notifier_ = nullptr;
  int received_ = 0;
};
