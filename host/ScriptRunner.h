#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/QLString.h"
#include "host/Script.h"

class TEventPrinter;
class TQLControl;
class TScriptWindowSystem;
class TWindowModel;

// Runs a parsed script against the module's windows through the scripted
// window system. Commands act on the window on top (the last one shown and
// still open); a modal window takes the commands that follow it until it
// closes, as an operator works in a dialog before the window below goes on.
// After every command the window system's clock moves on, so that timers
// that are due (a window's initialisation) run.
class TScriptRunner {
 public:
  // What the runner asks of the host.
  struct THost {
    // CallFunc with "COMMAND=n".
    std::function<void(int command)> OpenCommand;
    // A login; an empty password asks the host for the one it knows for
    // the user. Raises TCounterSessionError when refused.
    std::function<void(const QLString& user, const QLString& password)> Login;
    std::function<void()> Logout;
  };

  TScriptRunner(TScriptWindowSystem& system, TEventPrinter& printer, THost host,
                std::vector<TScriptCommand> commands);
  ~TScriptRunner();
  TScriptRunner(const TScriptRunner&) = delete;
  TScriptRunner& operator=(const TScriptRunner&) = delete;

  // Runs every command. True when all ran and every expectation held;
  // otherwise false, the reason (with its line) in Failure(), and the
  // commands after the failing one are not run.
  bool Run();
  const std::string& Failure() const { return failure_; }

  // Closes every open window, the top one first, and frees the windows
  // the script opened by class name (the destructor frees them too).
  void CloseAllWindows();

 private:
  // The modal run of `window`: the commands that follow, until it closes.
  int ModalRun(TWindowModel& window);
  // Runs the next command and lets due timers fire; false when there was
  // none or the script failed.
  bool Step();
  void Execute(const TScriptCommand& command);
  // Runs `work`; a failure no window handled is shown as the host shows it.
  void Guarded(const std::function<void()>& work);
  void Pump();

  TWindowModel& TopWindow();
  TQLControl& Control(const std::string& name);

  void FreeOwnWindows();
  void DoOpen(const TScriptCommand& command);
  void DoWindow(const TScriptCommand& command);
  void DoSet(const TScriptCommand& command);
  void DoSelect(const TScriptCommand& command);
  void DoExit(const TScriptCommand& command);
  void DoClick(const TScriptCommand& command);
  void DoCheck(const TScriptCommand& command, bool checked);
  void DoAnswer(const TScriptCommand& command);
  void DoExpect(const TScriptCommand& command);
  void DoKey(const TScriptCommand& command);
  void DoDump(const TScriptCommand& command);
  void DumpControl(TQLControl& control);
  // A file password dialog: the queued password, else cancelled.
  int AnswerPasswordDialog(TWindowModel& dialog);
  // Fails when the script ended with an answer, file or password queued
  // that no question or dialog took: it was meant for something else.
  void CheckNothingLeftQueued();
  void DoLogin(const TScriptCommand& command);
  void DoLogout();
  // Shows what a host shows for a failure the window did not handle.
  void ShowUnhandled(const QLString& text);

  TScriptWindowSystem& system_;
  TEventPrinter& printer_;
  THost host_;
  std::vector<TScriptCommand> commands_;
  size_t next_ = 0;
  std::string failure_;
  // The command being run, for failure texts.
  int line_ = 0;
  std::deque<QLString> files_;
  std::deque<QLString> passwords_;
  // The modal windows in the order they opened; the last one is a dialog
  // Escape closes.
  std::vector<TWindowModel*> modal_;
  std::vector<std::unique_ptr<TWindowModel>> ownWindows_;
};

// The failure of one command; Run() stops at it.
struct TScriptFailure {
  std::string What;
};
