/*
 * Tests THeadlessWindowSystem, which records each MessageBox, ShowWindow, CloseWindow and
 * SendMessage as a TWindowEvent in call order. Message boxes take queued answers or the box's
 * default. Modal windows take a handler's result, then a queued result, then cancel. SendMessage
 * goes to host handlers registered per handle. Timers fire only when AdvanceTime or FireTimers is
 * called. It also tests the flag decoding in MessageBoxButtons and MessageBoxDefaultAnswer, and
 * how SetWindowSystem swaps the global window system.
 */
#include "platform/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A minimal TWindowModel whose class name and caption are fixed when it is built.
class TTestWindow : public TWindowModel {
 public:
  TTestWindow(QLString className, QLString caption) : className_(std::move(className)), caption_(std::move(caption)) {}
  QLString ClassName() const override { return className_; }
  QLString Caption() const override { return caption_; }

 private:
  QLString className_;
  QLString caption_;
};

// Turns the whole event record into text, so a full log can be compared in one assertion.
std::vector<std::string> Lines(const THeadlessWindowSystem& system) {
  std::vector<std::string> lines;
  for (const TWindowEvent& event : system.Events()) lines.push_back(event.ToString());
  return lines;
}

}  // namespace

TEST(MessageBoxButtons, ButtonSetsAndDefaults) {
  struct Row {
    unsigned flags;
    std::vector<int> buttons;
    int defaultAnswer;
  };
  const std::vector<Row> rows = {
      {MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES},  // no third button
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT},
      {MB_RETRYCANCEL | MB_ICONERROR, {IDRETRY, IDCANCEL}, IDRETRY},
      {0xE, {IDOK}, IDOK},  // unknown set
  };
  for (const Row& row : rows) {
    // Labels any failure with the flags of the row being checked.
    SCOPED_TRACE(row.flags);
    EXPECT_EQ(MessageBoxButtons(row.flags), row.buttons);
    EXPECT_EQ(MessageBoxDefaultAnswer(row.flags), row.defaultAnswer);
  }
}

TEST(HeadlessWindowSystem, AnswersQuestionsFromTheQueueInOrderThenByDefault) {
  THeadlessWindowSystem system;
  system.QueueAnswer(IDNO);
  system.QueueAnswer(IDCANCEL);
  EXPECT_EQ(system.MessageBox("删除吗？", "确认", MB_YESNO | MB_ICONQUESTION), IDNO);
  // A box with one button needs no decision and leaves the queue alone.
  EXPECT_EQ(system.MessageBox("已保存", "提示", MB_OK), IDOK);
  // The one-button box did not consume IDCANCEL, so one queued answer is left.
  EXPECT_EQ(system.PendingAnswers(), 1u);
  EXPECT_EQ(system.MessageBox("Save?", "Payment", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(system.PendingAnswers(), 0u);
  // The queue is empty, so the first button, IDYES, is returned and the event is marked Defaulted.
  EXPECT_EQ(system.MessageBox("Send?", "Payment", MB_YESNO), IDYES);
  EXPECT_EQ(system.MessageBox("Overwrite?", "File", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);

  std::vector<TWindowEvent> events = system.Events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].Kind, TWindowEventKind::MessageBox);
  EXPECT_EQ(events[0].Text, "删除吗？");
  EXPECT_EQ(events[0].Caption, "确认");
  EXPECT_EQ(events[0].Flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(events[0].Answer, IDNO);
  EXPECT_FALSE(events[0].Defaulted);
  EXPECT_TRUE(events[1].Defaulted);
  EXPECT_FALSE(events[2].Defaulted);
  EXPECT_EQ(events[3].Answer, IDYES);
  EXPECT_TRUE(events[3].Defaulted);
  // ToString prints the flags in hex and the answer as its number, here 2 for IDCANCEL chosen by
  // MB_DEFBUTTON2, followed by "(default)" because no answer was queued.
  EXPECT_EQ(events[4].ToString(), "MessageBox \"Overwrite?\" caption \"File\" flags 0x101 answer 2 (default)");
}

TEST(HeadlessWindowSystem, RefusesAQueuedAnswerTheBoxDoesNotOffer) {
  THeadlessWindowSystem system;
  system.QueueAnswer(IDOK);
  EXPECT_THROW(system.MessageBox("Delete?", "", MB_YESNO), std::logic_error);
  // A refused answer leaves nothing in the record.
  EXPECT_TRUE(system.Events().empty());
}

TEST(HeadlessWindowSystem, ModalWindowsTakeHandlerQueueOrCancel) {
  THeadlessWindowSystem system;
  TTestWindow dialog("TAccountSelectDlg", "选择账户");

  // No handler, no queued result: closed as by the operator.
  EXPECT_EQ(system.ShowWindow(dialog, true), IDCANCEL);
  system.QueueModalResult(IDOK);
  // With no handler set, the queued modal result is returned as is.
  EXPECT_EQ(system.ShowWindow(dialog, true), IDOK);

  // A handler sees the window open and may ask questions meanwhile.
  system.QueueModalResult(IDNO);  // the handler wins over the queue
  // The handler runs while the window is open, and its return value becomes the modal result. Its
  // MessageBox consumes the IDNO queued just below.
  system.SetModalHandler([&](TWindowModel& window) {
    EXPECT_TRUE(system.IsOpen(window));
    EXPECT_EQ(window.ClassName(), "TAccountSelectDlg");
    return system.MessageBox("Use this account?", "", MB_YESNO);
  });
  system.QueueAnswer(IDNO);
  EXPECT_EQ(system.ShowWindow(dialog, true), IDNO);
  EXPECT_FALSE(system.IsOpen(dialog));
  // The handler decided the result, so the queued IDNO modal result is left untouched.
  EXPECT_EQ(system.PendingModalResults(), 1u);

  // The ShowModal event comes before the handler's MessageBox, even though its result (7) is known
  // only after that box returns.
  std::vector<std::string> expected = {
      "ShowModal TAccountSelectDlg \"选择账户\" result 2 (default)",
      "ShowModal TAccountSelectDlg \"选择账户\" result 1",
      "ShowModal TAccountSelectDlg \"选择账户\" result 7",
      "MessageBox \"Use this account?\" caption \"\" flags 0x4 answer 7",
  };
  EXPECT_EQ(Lines(system), expected);

  // A handler that throws still leaves the window closed.
  system.SetModalHandler([](TWindowModel&) -> int { throw std::runtime_error("boom"); });
  // The handler's exception reaches the caller unchanged.
  EXPECT_THROW(system.ShowWindow(dialog, true), std::runtime_error);
  EXPECT_FALSE(system.IsOpen(dialog));
}

TEST(HeadlessWindowSystem, TracksNonModalWindows) {
  THeadlessWindowSystem system;
  TTestWindow payment("TPaymentFrm", "单笔支付");
  TTestWindow query("TPayQueryFrm", "支付查询");
  // Non-modal windows return 0 at once and are kept in an open list in the order they were first
  // shown.
  EXPECT_EQ(system.ShowWindow(payment, false), 0);
  EXPECT_EQ(system.ShowWindow(query, false), 0);
  system.ShowWindow(payment, false);  // shown again: still one entry
  EXPECT_EQ(system.OpenWindows(), (std::vector<const TWindowModel*>{&payment, &query}));
  system.CloseWindow(payment);
  system.CloseWindow(payment);  // not open any more: nothing happens
  EXPECT_EQ(system.OpenWindows(), (std::vector<const TWindowModel*>{&query}));
  EXPECT_EQ(Lines(system).back(), "CloseWindow TPaymentFrm \"单笔支付\"");
  // Three shows and one close make 4 events; the repeated show is recorded, but the second close
  // is not.
  EXPECT_EQ(system.Events().size(), 4u);
  system.ClearEvents();
  EXPECT_TRUE(system.Events().empty());
}

TEST(HeadlessWindowSystem, ForgetsDestroyedWindowsOfTheCurrentSystem) {
  // SetWindowSystem takes ownership of the new system and hands back the previous one, which is
  // restored at the end.
  auto owned = std::make_unique<THeadlessWindowSystem>();
  THeadlessWindowSystem* system = owned.get();
  std::unique_ptr<TWindowSystem> previous = SetWindowSystem(std::move(owned));
  EXPECT_EQ(HeadlessWindowSystem(), system);
  EXPECT_EQ(&WindowSystem(), system);
  {
    TTestWindow window("TPaymentFrm", "");
    WindowSystem().ShowWindow(window, false);
    EXPECT_EQ(system->OpenWindows().size(), 1u);
  }
  // Destroying the window at the end of the block removed it from the installed system's open
  // list.
  EXPECT_TRUE(system->OpenWindows().empty());
  SetWindowSystem(std::move(previous));
}

TEST(HeadlessWindowSystem, SendsToTheRegisteredHostHandler) {
  THeadlessWindowSystem system;
  int hostWindow = 0;
  // Handles are only compared, so the address of any local works as a host window.
  QLHandle host = &hostWindow;
  std::string requested;
  system.SetHostHandler(host, [&](unsigned message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    if (message != 1335) return 0;
    requested = reinterpret_cast<const char*>(lParam);
    return static_cast<intptr_t>(wParam) + 1;
  });
  const char* libraryName = "QLCom";
  // lParam carries a C string pointer to the handler, and the result is wParam + 1 = 42.
  EXPECT_EQ(system.SendMessage(host, 1335, 41, reinterpret_cast<intptr_t>(libraryName)), 42);
  EXPECT_EQ(requested, "QLCom");
  EXPECT_EQ(system.SendMessage(host, 9999, 0, 0), 0);

  int otherWindow = 0;
  // A send to a handle with no handler returns 0 but is still recorded, as events[2] shows.
  EXPECT_EQ(system.SendMessage(&otherWindow, 1335, 1, 2), 0);  // nobody listens
  system.RemoveHostHandler(host);
  EXPECT_EQ(system.SendMessage(host, 1335, 1, reinterpret_cast<intptr_t>(libraryName)), 0);

  std::vector<TWindowEvent> events = system.Events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].Kind, TWindowEventKind::SendMessage);
  EXPECT_EQ(events[0].Target, host);
  EXPECT_EQ(events[0].Message, 1335u);
  EXPECT_EQ(events[0].WParam, 41u);
  EXPECT_EQ(events[0].LParam, reinterpret_cast<intptr_t>(libraryName));
  EXPECT_EQ(events[0].Result, 42);
  EXPECT_EQ(events[2].Target, &otherWindow);
  EXPECT_EQ(events[2].Result, 0);
}

TEST(HeadlessWindowSystem, HostHandlerMayUseTheWindowSystem) {
  // The record keeps the order of the calls, not of their returns.
  THeadlessWindowSystem system;
  int host = 0;
  system.SetHostHandler(&host, [&](unsigned, uintptr_t, intptr_t) -> intptr_t {
    return system.MessageBox("host asks", "", MB_OKCANCEL);
  });
  system.QueueAnswer(IDCANCEL);
  // The handler's MessageBox consumes the queued IDCANCEL, and that answer becomes the result of
  // the send.
  EXPECT_EQ(system.SendMessage(&host, 1, 0, 0), IDCANCEL);
  std::vector<TWindowEvent> events = system.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].Kind, TWindowEventKind::SendMessage);
  EXPECT_EQ(events[0].Result, IDCANCEL);
  EXPECT_EQ(events[1].Kind, TWindowEventKind::MessageBox);
}

TEST(HeadlessWindowSystem, TimersFireOnlyWhenTheClockMoves) {
  THeadlessWindowSystem system;
  std::vector<std::string> calls;
  int fast = system.SetTimer(100, [&] { calls.push_back("fast@" + std::to_string(system.Now())); });
  int slow = system.SetTimer(250, [&] { calls.push_back("slow@" + std::to_string(system.Now())); });
  // Timer ids are nonzero and distinct, so 0 can mean "no timer".
  EXPECT_NE(fast, 0);
  EXPECT_NE(fast, slow);
  EXPECT_EQ(system.ActiveTimers(), 2u);

  // After 99 ms neither timer is due.
  EXPECT_EQ(system.AdvanceTime(99), 0);
  // Moving the clock to 500 fires fast at 100, 200, 300, 400 and 500 and slow at 250 and 500: 7
  // calls. At 500, fast fires before slow because it was set first.
  EXPECT_EQ(system.AdvanceTime(401), 7);
  EXPECT_EQ(system.Now(), 500u);
  std::vector<std::string> expected = {"fast@100", "fast@200", "slow@250", "fast@300",
                                       "fast@400", "fast@500", "slow@500"};
  EXPECT_EQ(calls, expected);

  calls.clear();
  // FireTimers fires each active timer once without moving the clock.
  EXPECT_EQ(system.FireTimers(), 2);  // each once, clock unchanged
  EXPECT_EQ(calls, (std::vector<std::string>{"fast@500", "slow@500"}));

  EXPECT_TRUE(system.KillTimer(fast));
  EXPECT_FALSE(system.KillTimer(fast));
  EXPECT_FALSE(system.KillTimer(12345));
  calls.clear();
  // Between 500 and 1000 only slow is left, so it fires at 750 and 1000.
  EXPECT_EQ(system.AdvanceTime(500), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"slow@750", "slow@1000"}));
}

TEST(HeadlessWindowSystem, CallbacksMayKillAndSetTimers) {
  THeadlessWindowSystem system;
  std::vector<std::string> calls;
  int later = 0;
  int once = 0;
  once = system.SetTimer(50, [&] {
    calls.push_back("once");
    system.KillTimer(once);  // a one-shot timer, as windows use them
    // Set at time 50 with interval 20, this timer comes due at 70 and 90 within the first 100 ms.
    later = system.SetTimer(20, [&] { calls.push_back("later@" + std::to_string(system.Now())); });
  });
  int victim = system.SetTimer(50, [&] { calls.push_back("victim"); });
  // The killer was set after the victim, so at 50 the victim fires once before it is removed.
  system.SetTimer(50, [&] { system.KillTimer(victim); });
  // A zero interval counts as the minimum and cannot spin forever.
  int zero = system.SetTimer(0, [&] { calls.push_back("zero@" + std::to_string(system.Now())); });

  // Timers due at the same moment fire in the order they were set.
  system.AdvanceTime(100);
  // The zero-interval timer fires every 10 ms, ten times up to 100. At 50 it fires after once,
  // victim and the killer, in the order they were set.
  EXPECT_EQ(calls, (std::vector<std::string>{"zero@10", "zero@20", "zero@30", "zero@40", "once", "victim", "zero@50",
                                             "zero@60", "zero@70", "later@70", "zero@80", "zero@90", "later@90",
                                             "zero@100"}));
  system.KillTimer(zero);
  EXPECT_EQ(system.ActiveTimers(), 2u);  // "later" and the killer
  calls.clear();
  // The two remaining timers both fire even though neither is due; only "later" adds a call.
  EXPECT_EQ(system.FireTimers(), 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"later@100"}));
  EXPECT_TRUE(system.KillTimer(later));
}

TEST(WindowSystem, DefaultsToHeadless) {
  // Passing nullptr installs a default headless system, which HeadlessWindowSystem() then returns.
  std::unique_ptr<TWindowSystem> previous = SetWindowSystem(nullptr);
  ASSERT_NE(HeadlessWindowSystem(), nullptr);
  HeadlessWindowSystem()->QueueAnswer(IDNO);
  EXPECT_EQ(WindowSystem().MessageBox("Quit?", "", MB_YESNO), IDNO);
  SetWindowSystem(std::move(previous));
}
