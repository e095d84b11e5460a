/*
 * Drives the module's windows from parsed script commands through a headless window system, acting
 * as an operator would. Run calls Step for each command; Step executes it inside Guarded and then
 * advances the system clock so timers and deferred releases run. When a window goes modal, the
 * system calls ModalRun. ModalRun answers file and password dialogs from queues filled by earlier
 * commands, or otherwise keeps calling Step until that window closes, so the following commands
 * act inside the dialog. The first failure is kept in failure_ with its line and stops all further
 * steps. A clean run still fails if queued answers, files or passwords were never asked for.
 */
#include "host/ScriptRunner.h"

#include <stdexcept>

#include "business/TBaseTemplateFrm.h"
#include "business/TemplateMessages.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/HtmlView.h"
#include "controls/ListView.h"
#include "controls/Memo.h"
#include "controls/QLEdit.h"
#include "controls/RadioGroup.h"
#include "controls/StatusBar.h"
#include "core/CodePage.h"
#include "core/SystemCodePage.h"
#include "core/TException.h"
#include "fileio/FileDialog.h"
#include "fileio/FilePasswordDlg.h"
#include "host/ControlTree.h"
#include "host/CounterSession.h"
#include "host/EventPrinter.h"
#include "host/ScriptWindowSystem.h"
#include "session/WindowFactory.h"

namespace {

// How far the clock moves after a command: past a window's 50 ms
// initialisation timer and the release of closed windows.
constexpr uint64_t kPumpMs = 100;

// Every script-level failure travels as TScriptFailure; Step and ModalRun catch it and prefix the
// line number.
[[noreturn]] void Fail(const std::string& what) { throw TScriptFailure{what}; }

// A script's text as the module holds it: in the operator's code page.
QLString ModuleText(const std::string& utf8) {
  std::string out, error;
  // Text that cannot be represented in the operator's code page fails the current command instead
  // of reaching the module.
  if (!ConvertCodePage(utf8, CodePage::Utf8, OperatorCodePage(), out, error))
    Fail("\"" + utf8 + "\" is no text the module can hold (" + error + ")");
  return QLString(std::move(out));
}

std::string Name(const TQLControl& control) { return OutputText(control.Name()); }

// Gives a suffix for dump lines; when a control is both hidden and disabled, only hidden is
// reported.
std::string State(const TQLControl& control) {
  if (!control.Showing()) return " (hidden)";
  if (!control.EffectivelyEnabled()) return " (disabled)";
  return std::string();
}

// Commands that act on a control call this; dump does not, so it can still read hidden or disabled
// fields.
void RequireUsable(const TQLControl& control) {
  if (!control.Showing()) Fail(Name(control) + " is hidden");
  if (!control.EffectivelyEnabled()) Fail(Name(control) + " is disabled");
}

// The parser admits only yes, no, ok and cancel, so the fallback is reached only by "cancel".
int AnswerOf(const std::string& word) {
  if (word == "yes") return IDYES;
  if (word == "no") return IDNO;
  if (word == "ok") return IDOK;
  return IDCANCEL;
}

bool IsFileDialog(const QLString& className) {
  return className == "TOpenDialog" || className == "TSaveDialog" || className == "TDirectoryDialog";
}

// The row of a list whose first column holds `key`, or, for "COLUMN=VALUE",
// whose column COLUMN (a column's key or title) holds VALUE as stored or as
// shown; -1 when none does, -2 when the list has no such column.
int RowOfKey(const TQLListView& list, const QLString& key) {
  // Returning here keeps Columns()[0] from being read on a list without columns.
  if (list.ColumnCount() == 0) return -1;
  int column = 0;
  QLString value = key;
  // Any '=' selects the column form: "code=12" looks for a column whose key or caption is "code"
  // and a row holding "12" there, while "12" alone searches column 0.
  const size_t eq = key.find('=');
  if (eq != QLString::npos) {
    const QLString name = key.substr(0, eq);
    column = -1;
    // The loop stops at the first matching column because column becomes non-negative.
    for (int c = 0; c < list.ColumnCount() && column < 0; ++c) {
      const TListColumn& candidate = list.Columns()[static_cast<size_t>(c)];
      if (candidate.Key == name || candidate.Caption == name) column = c;
    }
    if (column < 0) return -2;
    value = key.substr(eq + 1);
  }
  const QLString& columnKey = list.Columns()[static_cast<size_t>(column)].Key;
  for (int row = 0; row < list.RowCount(); ++row)
    if (list.Row(row).GetValue(columnKey) == value || list.CellText(row, column) == value) return row;
  return -1;
}

}  // namespace

TScriptRunner::TScriptRunner(TScriptWindowSystem& system, TEventPrinter& printer, THost host,
                             std::vector<TScriptCommand> commands)
    : system_(system), printer_(printer), host_(std::move(host)), commands_(std::move(commands)) {
  system_.SetModalHandler([this](TWindowModel& window) { return ModalRun(window); });
}

TScriptRunner::~TScriptRunner() {
  // The handler is unhooked first, so freeing windows afterwards cannot call back into a runner
  // being destroyed.
  system_.SetModalHandler(nullptr);
  FreeOwnWindows();
}

void TScriptRunner::CloseAllWindows() {
  try {
    // Works on a copy because closing changes the stack, and walks from the top down so dialogs
    // close before the windows beneath them.
    std::vector<TWindowModel*> open = system_.Stack();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
      Guarded([&] {
        if (TBaseTemplateFrm* frm = TemplateWindowOf(**it))
          frm->Close();
        else
          system_.CloseWindow(**it);
      });
    }
    // Closed windows of the module are freed once their handlers returned.
    Guarded([&] { Pump(); });
  } catch (const TScriptFailure&) {
    // Closing at the end has nothing left to fail.
  }
  // Runs after the pump, so windows this runner created are destroyed only once their handlers
  // have returned.
  FreeOwnWindows();
}

void TScriptRunner::FreeOwnWindows() { ownWindows_.clear(); }

bool TScriptRunner::Run() {
  while (Step()) {
  }
  // Leftover queues are checked only after a clean finish, so an earlier failure is never replaced
  // by this message.
  if (failure_.empty()) {
    try {
      CheckNothingLeftQueued();
    } catch (const TScriptFailure& f) {
      failure_ = f.What;
    }
  }
  return failure_.empty();
}

void TScriptRunner::CheckNothingLeftQueued() {
  std::string left;
  auto add = [&](size_t count, const char* what) {
    if (count > 0) left += (left.empty() ? "" : ", ") + std::to_string(count) + " " + what;
  };
  // For example, two unused answers and one file give "the script ended with 2 answer, 1 file
  // queued that nothing asked for".
  add(system_.PendingAnswers(), "answer");
  add(files_.size(), "file");
  add(passwords_.size(), "password");
  if (!left.empty()) Fail("the script ended with " + left + " queued that nothing asked for");
}

bool TScriptRunner::Step() {
  // Once failure_ is set no command runs, including those a ModalRun loop would still step
  // through.
  if (!failure_.empty() || next_ >= commands_.size()) return false;
  const TScriptCommand& command = commands_[next_++];
  // Step nests: a command that opens a modal window reaches ModalRun, which calls Step for the
  // later commands. Saving and restoring line_ lets ModalRun report its own failure under the
  // command that opened the dialog.
  const int outerLine = line_;
  line_ = command.Line;
  try {
    Guarded([&] { Execute(command); });
    // The clock advances after every command, including one whose exception ended in the error
    // box.
    Guarded([&] { Pump(); });
  } catch (const TScriptFailure& f) {
    // Only the first failure is kept, so an outer Step does not overwrite the message a nested
    // Step set.
    if (failure_.empty()) failure_ = "line " + std::to_string(command.Line) + ": " + f.What;
  }
  line_ = outerLine;
  return failure_.empty();
}

void TScriptRunner::Pump() { system_.AdvanceTime(kPumpMs); }

int TScriptRunner::AnswerPasswordDialog(TWindowModel& window) {
  // ModalRun calls this only for windows of class TFilePasswordDlg, which is what the cast relies
  // on.
  auto& dialog = static_cast<TFilePasswordDlg&>(window);
  if (passwords_.empty()) return IDCANCEL;
  const QLString password = passwords_.front();
  passwords_.pop_front();
  // Typed as the operator types it, confirmation included; a password the
  // rules refuse shows their message and, with nothing more to type, the
  // dialog is cancelled.
  dialog.edPassword.SelectAll();
  dialog.edPassword.Type(password);
  if (dialog.Confirming()) {
    dialog.edConfirm.SelectAll();
    dialog.edConfirm.Type(password);
  }
  bool ok = false;
  // If the OK handler throws, Guarded handles it and ok stays false, so the dialog counts as
  // cancelled.
  Guarded([&] { ok = dialog.btnOKClick(); });
  return ok ? IDOK : IDCANCEL;
}

int TScriptRunner::ModalRun(TWindowModel& window) {
  const QLString className = window.ClassName();
  if (className == "TFilePasswordDlg") return AnswerPasswordDialog(window);
  if (IsFileDialog(className)) {
    // A file dialog has no controls to work with: the queued name is the
    // operator's choice; without one the dialog is cancelled.
    if (files_.empty()) return IDCANCEL;
    QLString path = files_.front();
    files_.pop_front();
    // A directory dialog takes the queued path as its directory; the open and save dialogs take it
    // as a file name.
    if (className == "TDirectoryDialog")
      static_cast<TDirectoryDialog&>(window).Directory = path;
    else
      static_cast<TFileDialog&>(window).FileName = path;
    return IDOK;
  }
  // The window's own initialisation (its timer) runs before the operator
  // can type into it, as on a screen.
  try {
    Guarded([&] { Pump(); });
  } catch (const TScriptFailure& f) {
    if (failure_.empty()) failure_ = "line " + std::to_string(line_) + ": " + f.What;
    return IDCANCEL;
  }
  modal_.push_back(&window);
  // Later commands run inside this loop until the window is no longer open, the script runs out,
  // or a step fails.
  while (system_.IsOpen(window) && Step()) {
  }
  modal_.pop_back();
  return IDCANCEL;
}

TWindowModel& TScriptRunner::TopWindow() {
  TWindowModel* top = system_.Top();
  if (top == nullptr) Fail("no window is open");
  return *top;
}

TQLControl& TScriptRunner::Control(const std::string& name) {
  TWindowModel& window = TopWindow();
  // Only the top window is searched, using the script's name converted to the module's code page.
  TQLControl* control = FindWindowControl(window, ModuleText(name));
  if (control == nullptr) Fail("the window " + OutputText(window.ClassName()) + " has no control " + name);
  return *control;
}

void TScriptRunner::ShowUnhandled(const QLString& text) {
  system_.MessageBox(text, QLString(), MB_OK | MB_ICONERROR);
}

// The order of the catches matters. Script failures pass through unchanged, and std::logic_error
// is caught before the general std::exception so that it fails the script instead of showing a
// box.
void TScriptRunner::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const TScriptFailure&) {
    throw;
  } catch (const std::logic_error& e) {
    // The headless window system's word that the script and the windows
    // disagree (an answer that is no button of the question).
    Fail(e.what());
  } catch (const TException& e) {
    // A failure no window handled reaches the operator as the host's
    // error box.
    ShowUnhandled(e.Message);
  } catch (const std::exception& e) {
    ShowUnhandled(e.what());
  }
}

void TScriptRunner::Execute(const TScriptCommand& command) {
  switch (command.Verb) {
    case TScriptVerb::Open: DoOpen(command); break;
    case TScriptVerb::Window: DoWindow(command); break;
    case TScriptVerb::Set: DoSet(command); break;
    case TScriptVerb::Select: DoSelect(command); break;
    case TScriptVerb::Exit: DoExit(command); break;
    case TScriptVerb::Click: DoClick(command); break;
    case TScriptVerb::Check: DoCheck(command, true); break;
    case TScriptVerb::Uncheck: DoCheck(command, false); break;
    case TScriptVerb::Answer: DoAnswer(command); break;
    // File and password commands only queue text; nothing checks it until a dialog takes it in
    // ModalRun.
    case TScriptVerb::File: files_.push_back(ModuleText(command.Args[0])); break;
    case TScriptVerb::Password: passwords_.push_back(ModuleText(command.Args[0])); break;
    case TScriptVerb::Key: DoKey(command); break;
    case TScriptVerb::Expect: DoExpect(command); break;
    case TScriptVerb::Dump: DoDump(command); break;
    case TScriptVerb::Login: DoLogin(command); break;
    case TScriptVerb::Logout: DoLogout(); break;
  }
}

void TScriptRunner::DoOpen(const TScriptCommand& command) {
  const size_t before = system_.Stack().size();
  TWindowModel* top = system_.Top();
  host_.OpenCommand(std::stoi(command.Args[0]));
  // Counts as opened if the stack grew or a different window is now on top, so a command that
  // replaces the current window also passes.
  if (system_.Stack().size() == before && system_.Top() == top)
    Fail("command " + command.Args[0] + " opened no window");
}

void TScriptRunner::DoWindow(const TScriptCommand& command) {
  const QLString className = ModuleText(command.Args[0]);
  std::vector<TWindowModel*> open = system_.Stack();
  // Searches from the top, so the most recent window of the class is brought forward and no new
  // one is made.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if ((*it)->ClassName() == className) {
      system_.BringToTop(**it);
      return;
    }
  }
  std::unique_ptr<TWindowModel> window = CreateWindowOfClass(className, QLString());
  if (window == nullptr) Fail("the module has no window class " + command.Args[0]);
  TWindowModel& shown = *window;
  // The runner owns the windows it creates here until FreeOwnWindows; shown keeps a reference to
  // the object after the move.
  ownWindows_.push_back(std::move(window));
  if (TBaseTemplateFrm* frm = TemplateWindowOf(shown))
    frm->Show();
  else
    system_.ShowWindow(shown, false);
}

void TScriptRunner::DoSet(const TScriptCommand& command) {
  TQLControl& control = Control(command.Args[0]);
  RequireUsable(control);
  const QLString text = ModuleText(command.Args[1]);
  if (auto* edit = dynamic_cast<TQLEdit*>(&control)) {
    if (edit->ReadOnly()) Fail(Name(control) + " is read-only");
    // As the operator types over the whole text: each key through the
    // field's filter.
    edit->SelectAll();
    // After select-all, an empty text becomes a single backspace, which deletes the selection and
    // so clears the field.
    if (text.empty())
      edit->KeyPress("\b");
    else
      edit->Type(text);
  } else if (auto* checks = dynamic_cast<TQLCheckComboBox*>(&control)) {
    checks->SetCheckedKeys(text);
  } else if (auto* combo = dynamic_cast<TQLComboBox*>(&control)) {
    if (!combo->SetText(text))
      Fail(Name(control) + " offers no item \"" + command.Args[1] + "\" and takes no free text");
  } else if (auto* box = dynamic_cast<TQLCheckBox*>(&control)) {
    // Case and surrounding blanks are ignored, so " y " checks the box and "n" clears it.
    const QLString flag = text.Trim().UpperCase();
    if (flag != "Y" && flag != "N") Fail("a check box is set Y or N, not \"" + command.Args[1] + "\"");
    box->SetChecked(flag == "Y");
  } else if (auto* radio = dynamic_cast<TQLRadioGroup*>(&control)) {
    int index = -1;
    for (size_t i = 0; i < radio->Items().size(); ++i)
      if (radio->Items()[i] == text) index = static_cast<int>(i);
    if (index < 0) Fail(Name(control) + " has no button \"" + command.Args[1] + "\"");
    radio->SetItemIndex(index);
  } else if (auto* memo = dynamic_cast<TQLMemo*>(&control)) {
    if (memo->ReadOnly()) Fail(Name(control) + " is read-only");
    memo->SetText(text);
  } else {
    Fail(Name(control) + " (" + OutputText(control.ClassName()) + ") takes no text");
  }
}

void TScriptRunner::DoSelect(const TScriptCommand& command) {
  TQLControl& control = Control(command.Args[0]);
  RequireUsable(control);
  const QLString key = ModuleText(command.Args[1]);
  if (auto* combo = dynamic_cast<TQLComboBox*>(&control)) {
    if (!combo->SelectKey(key)) Fail(Name(control) + " has no item of code " + command.Args[1]);
  } else if (auto* list = dynamic_cast<TQLListView*>(&control)) {
    int row = RowOfKey(*list, key);
    // For "code=12" on a list without a code column, the message names only "code".
    if (row == -2) Fail(Name(control) + " has no column " + command.Args[1].substr(0, command.Args[1].find('=')));
    if (row < 0) Fail(Name(control) + " has no row " + command.Args[1]);
    list->SetItemIndex(row);
  } else if (auto* radio = dynamic_cast<TQLRadioGroup*>(&control)) {
    int index = -1;
    for (size_t i = 0; i < radio->Items().size(); ++i)
      if (radio->Items()[i] == key) index = static_cast<int>(i);
    if (index < 0) Fail(Name(control) + " has no button \"" + command.Args[1] + "\"");
    radio->SetItemIndex(index);
  } else if (auto* pages = dynamic_cast<TQLPageControl*>(&control)) {
    for (int i = 0; i < pages->PageCount(); ++i) {
      TQLTabSheet* page = pages->Page(i);
      // A page matches by name or by its caption with the accelerator removed.
      if (page->Name() == key || CaptionWithoutAccelerator(page->Caption()) == key) {
        if (!pages->SetActivePageIndex(i)) Fail("the page " + command.Args[1] + " is hidden");
        return;
      }
    }
    Fail(Name(control) + " has no page " + command.Args[1]);
  } else {
    Fail(Name(control) + " (" + OutputText(control.ClassName()) + ") offers nothing to select");
  }
}

void TScriptRunner::DoExit(const TScriptCommand& command) {
  TQLControl& control = Control(command.Args[0]);
  RequireUsable(control);
  // Module windows get a real focus move, so their enter and exit handlers, and a field that
  // refuses to lose focus, behave as on screen. Other windows get the two events directly.
  if (TBaseTemplateFrm* frm = TemplateWindowOf(TopWindow())) {
    // As the operator does: into the control, then Tab out of it.
    if (!frm->FocusControl(control))
      Fail("the focus cannot move to " + command.Args[0] + ": the field that has it refuses to let it go");
    frm->SelectNext(true);
    // If Tab left the focus on the control, its exit event is raised directly so the command still
    // leaves it.
    if (frm->ActiveControl() == &control) control.FocusExit();
  } else {
    control.FocusEnter();
    control.FocusExit();
  }
}

void TScriptRunner::DoClick(const TScriptCommand& command) {
  TQLControl& control = Control(command.Args[0]);
  RequireUsable(control);
  if (auto* button = dynamic_cast<TQLButton*>(&control)) {
    button->Click();
  } else if (auto* box = dynamic_cast<TQLCheckBox*>(&control)) {
    box->Click();
  } else if (auto* list = dynamic_cast<TQLListView*>(&control)) {
    if (!list->DblClick()) Fail(Name(control) + " has no selected row to double-click");
  } else {
    Fail(Name(control) + " (" + OutputText(control.ClassName()) + ") cannot be clicked");
  }
}

void TScriptRunner::DoCheck(const TScriptCommand& command, bool checked) {
  TQLControl& control = Control(command.Args[0]);
  RequireUsable(control);
  auto* list = dynamic_cast<TQLListView*>(&control);
  if (list == nullptr) Fail(Name(control) + " is no list");
  if (!list->CheckBoxes()) Fail(Name(control) + " has no check boxes");
  if (command.Args[1] == "all") {
    list->CheckAll(checked);
    return;
  }
  // The parser already guarantees a row of at least 1, so only the upper bound is checked. Script
  // rows count from 1 and list rows from 0, so row 3 is index 2.
  int row = std::stoi(command.Args[1]);
  if (row > list->RowCount())
    Fail(Name(control) + " has " + std::to_string(list->RowCount()) + " rows, no row " + command.Args[1]);
  list->SetChecked(row - 1, checked);
}

void TScriptRunner::DoAnswer(const TScriptCommand& command) { system_.QueueAnswer(AnswerOf(command.Args[0])); }

void TScriptRunner::DoExpect(const TScriptCommand& command) {
  // Compares against the last message the event printer recorded, as a plain substring of its
  // bytes.
  const std::string last = printer_.LastMessage();
  if (last.empty()) Fail("expected a message holding \"" + command.Args[0] + "\", but none was shown");
  if (last.find(command.Args[0]) == std::string::npos)
    Fail("expected a message holding \"" + command.Args[0] + "\", the last one is: " + last);
}

void TScriptRunner::DoKey(const TScriptCommand& command) {
  TQLControl& control = Control(command.Args[0]);
  RequireUsable(control);
  TBaseTemplateFrm* frm = TemplateWindowOf(TopWindow());
  if (frm == nullptr) Fail("keys reach only the module's windows");
  // As the operator does: the key goes to the control that has the focus.
  if (frm->ActiveControl() != &control && !frm->FocusControl(control))
    Fail("the focus cannot move to " + command.Args[0] + ": the field that has it refuses to let it go");
  // Dereferenced unchecked because ParseScript rejected any key word ParseScriptKey cannot read.
  const TScriptKey key = *ParseScriptKey(command.Args[1]);
  switch (key.What) {
    case TScriptKey::Kind::Alt:
      if (!frm->PressAccelerator(static_cast<char>(key.Code)))
        Fail("no showing, enabled button answers " + command.Args[1]);
      break;
    case TScriptKey::Kind::Ctrl: frm->KeyDown(key.Code, true); break;
    case TScriptKey::Kind::Escape:
      // Unused by the window, Escape closes a dialog as its frame's close
      // button does; the window decides.
      if (!frm->KeyDown(key.Code) && !modal_.empty() && modal_.back() == &TopWindow())
        frm->WndProc(kMsgCloseShowModalForm, 0, 0);
      break;
    case TScriptKey::Kind::Key:
      // Enter on a button presses it.
      if (key.Code == VK_RETURN) {
        // Enter on a button clicks it instead of going to the window's key handler.
        if (auto* button = dynamic_cast<TQLButton*>(&control)) {
          button->Click();
          break;
        }
      }
      frm->KeyDown(key.Code);
      break;
  }
}

void TScriptRunner::DoDump(const TScriptCommand& command) {
  TQLControl& control = Control(command.Args[0]);
  if (command.Args.size() == 1) {
    DumpControl(control);
    return;
  }
  auto* list = dynamic_cast<TQLListView*>(&control);
  if (list == nullptr) Fail(Name(control) + " is no list");
  const int row = std::stoi(command.Args[1]);
  // Only the upper bound needs checking here; the script's row is 1-based and CellText takes row -
  // 1.
  if (row > list->RowCount())
    Fail(Name(control) + " has " + std::to_string(list->RowCount()) + " rows, no row " + command.Args[1]);
  // Every column, hidden ones included: what the operator reads in the
  // row's details.
  printer_.Print("ROW " + command.Args[1] + " of " + Name(control) + ":");
  for (int c = 0; c < list->ColumnCount(); ++c) {
    const TListColumn& column = list->Columns()[static_cast<size_t>(c)];
    printer_.Print("CELL " + OutputText(column.Key) + " " + ModuleOutputText(column.Caption) + " = " +
                   RawMessageText(list->CellText(row - 1, c)));
  }
}

void TScriptRunner::DumpControl(TQLControl& control) {
  if (auto* list = dynamic_cast<TQLListView*>(&control)) {
    std::string header = "LIST " + Name(control) + " " + std::to_string(list->RowCount()) + " rows:";
    // Only visible columns appear; visible keeps their indices so every row prints the same
    // columns as the header.
    std::vector<int> visible;
    for (int c = 0; c < list->ColumnCount(); ++c) {
      if (!list->Columns()[static_cast<size_t>(c)].Visible) continue;
      header += (visible.empty() ? " " : " | ") + ModuleOutputText(list->Columns()[static_cast<size_t>(c)].Caption);
      visible.push_back(c);
    }
    printer_.Print(header);
    for (int row = 0; row < list->RowCount(); ++row) {
      // For example, a checked second row prints as "ROW 2 [x] 12 | Smith".
      std::string line = "ROW " + std::to_string(row + 1) + (list->Checked(row) ? " [x]" : "");
      for (size_t i = 0; i < visible.size(); ++i)
        line += (i == 0 ? " " : " | ") + RawMessageText(list->CellText(row, visible[i]));
      printer_.Print(line);
    }
    return;
  }
  if (control.Kind() == TControlKind::Timer) return;
  if (auto* page = dynamic_cast<TQLHtmlView*>(&control)) {
    // The page's readable text, one line each, so a script reads what the
    // operator reads.
    std::vector<std::string> lines;
    std::string text = ModuleOutputText(page->Text());
    size_t at = 0;
    // Splits on CRLF only; a trailing CRLF adds no empty line, because at then reaches the text's
    // size.
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    printer_.Print("HTML " + Name(control) + " " + std::to_string(lines.size()) + " lines:");
    for (const std::string& line : lines) printer_.Print("LINE " + line);
    return;
  }
  // A container prints nothing itself; each child is dumped in turn, recursing through nested
  // containers.
  if (!control.Children().empty() || dynamic_cast<TQLContainer*>(&control) != nullptr) {
    for (TQLControl* child : control.Children()) DumpControl(*child);
    return;
  }
  QLString value;
  if (auto* edit = dynamic_cast<TQLEdit*>(&control))
    value = edit->DisplayText();
  else if (auto* box = dynamic_cast<TQLCheckBox*>(&control))
    value = box->FlagText();
  else if (auto* radio = dynamic_cast<TQLRadioGroup*>(&control))
    value = radio->Value();
  else if (auto* bar = dynamic_cast<TQLStatusBar*>(&control)) {
    for (int i = 0; i < bar->PanelCount(); ++i) value += (i == 0 ? "" : " | ") + bar->PanelText(i);
  } else if (control.Kind() == TControlKind::ComboBox || control.Kind() == TControlKind::CheckComboBox ||
             control.Kind() == TControlKind::Memo)
    value = control.Text();
  else
    value = control.Caption();
  printer_.Print("FIELD " + Name(control) + " = " + ModuleOutputText(value) + State(control));
}

void TScriptRunner::DoLogin(const TScriptCommand& command) {
  const QLString user = ModuleText(command.Args[0]);
  // Without a second argument, an empty password is passed.
  const QLString password = command.Args.size() > 1 ? ModuleText(command.Args[1]) : QLString();
  try {
    host_.Login(user, password);
  } catch (const TCounterSessionError& e) {
    // A refused login is shown as an error box and the script goes on instead of failing at this
    // line.
    system_.MessageBox(e.Text, QLString(), MB_OK | MB_ICONERROR);
  }
}

void TScriptRunner::DoLogout() {
  try {
    host_.Logout();
  } catch (const TCounterSessionError& e) {
    system_.MessageBox(e.Text, QLString(), MB_OK | MB_ICONERROR);
  }
}
