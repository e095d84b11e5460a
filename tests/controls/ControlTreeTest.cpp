/*
 * Tests the control tree. Controls are held by reference in containers and found by name.
 * Visibility and enablement are combined up the parent chain, and changes are reported to
 * subscribed listeners. The tests also cover the button, check box, radio group, page control,
 * status bar and timer controls built on the tree. Controls are ordinary stack or heap objects
 * attached with Add and may be destroyed in any order. The timer tests install a headless window
 * system whose clock is advanced by hand, and put the previous system back in TearDown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/Container.h"
#include "controls/Form.h"
#include "controls/Label.h"
#include "controls/QLMoneyEdit.h"
#include "controls/RadioGroup.h"
#include "controls/StatusBar.h"
#include "controls/Timer.h"
#include "platform/HeadlessWindowSystem.h"

namespace {

// Collects each change a control reports, in order. The listener captures this, so the log must
// stay alive for as long as the control can still call it.
struct TChangeLog {
  std::vector<TControlChange> Changes;
  TQLControl::TListener Listener() {
    return [this](TQLControl&, const TControlChange& change) { Changes.push_back(change); };
  }
};

}  // namespace

TEST(ControlTree, NestedContainersDecideWhatShowsAndWhatIsEnabled) {
  TQLFormRoot root("TTestFrm");
  TQLPanel outer("pnlOuter");
  TQLGroupBox inner("gbInner", "收款方");
  TQLLabel label("lblName", "名称");
  TQLEdit edit("edREVNAM", "收款人名称");
  root.Add(outer);
  outer.Add(inner);
  inner.Add(label);
  inner.Add(edit);

  EXPECT_EQ(root.Find("lblName"), &label);
  EXPECT_EQ(root.Find("edREVNAM"), &edit);
  EXPECT_EQ(root.Find("nothing"), nullptr);
  EXPECT_EQ(edit.Parent(), &inner);

  EXPECT_TRUE(edit.Showing());
  // Showing combines the control's own Visible flag with the flag of every ancestor, so hiding
  // outer hides the edit two levels down.
  outer.SetVisible(false);
  EXPECT_FALSE(edit.Showing());
  EXPECT_TRUE(edit.Visible());  // its own flag is untouched
  outer.SetVisible(true);
  // Enablement combines the same way: EffectivelyEnabled is false under a disabled group while the
  // edit's own Enabled flag stays true.
  inner.SetEnabled(false);
  EXPECT_FALSE(edit.EffectivelyEnabled());
  EXPECT_TRUE(edit.Enabled());
}

TEST(ControlTree, TypedFieldsAreNodesOfTheirOwnKind) {
  TQLPanel panel("pnl");
  TQLEdit edit("edREVACC", "对方账号");
  TQLMoneyEdit money("medTRSAMT", "金额");
  panel.Add(edit);
  panel.Add(money);
  EXPECT_EQ(edit.Kind(), TControlKind::Edit);
  EXPECT_EQ(edit.ClassName(), "TQLEdit");
  EXPECT_EQ(edit.Caption(), "对方账号");
  EXPECT_EQ(money.Kind(), TControlKind::MoneyEdit);
  EXPECT_EQ(money.ClassName(), "TQLMoneyEdit");
  // A money edit carries the currency text type without one being set.
  EXPECT_EQ(money.TextType(), ttCurrency);
  EXPECT_TRUE(edit.TabStop());
  // Adding a field again keeps its one place.
  panel.Add(edit);
  EXPECT_EQ(panel.Children().size(), 2u);
}

// Whatever a window does to a typed field reaches a view bound to it; no
// window code has to tell the views.
TEST(ControlTree, ChangesOfATypedFieldReachItsListeners) {
  // Each case starts a fresh required money field from Start and subscribes only afterwards, so
  // the setup's own notifications are not heard. It then runs Act and compares the properties
  // heard, in order.
  struct TCase {
    const char* Name;
    const char* Start;  // the field's text before
    std::function<void(TQLMoneyEdit&)> Act;
    std::vector<TControlProperty> Heard;
  };
  // Setters that leave a value unchanged, a refused key and setting the same text again report
  // nothing. Entering reports Text before Focus, because the grouped amount turns back into the
  // plain one. Changing the currency name reports Everything.
  const std::vector<TCase> cases = {
      {"hidden", "12", [](TQLMoneyEdit& f) { f.SetVisible(false); }, {TControlProperty::Visible}},
      {"disabled", "12", [](TQLMoneyEdit& f) { f.SetEnabled(false); }, {TControlProperty::Enabled}},
      {"captioned", "12", [](TQLMoneyEdit& f) { f.SetCaption("付款金额"); }, {TControlProperty::Caption}},
      {"hinted", "12", [](TQLMoneyEdit& f) { f.SetHint("大写金额见右"); }, {TControlProperty::Hint}},
      {"text set", "12", [](TQLMoneyEdit& f) { f.SetText("100.00"); }, {TControlProperty::Text}},
      {"the same text again", "12", [](TQLMoneyEdit& f) { f.SetText("12"); }, {}},
      {"a key typed", "12", [](TQLMoneyEdit& f) { f.KeyPress("3"); }, {TControlProperty::Text}},
      {"a key refused", "12", [](TQLMoneyEdit& f) { f.KeyPress("x"); }, {}},
      {"cleared", "12", [](TQLMoneyEdit& f) { f.ClearText(); }, {TControlProperty::Text}},
      {"formatted by its check", "1234.5", [](TQLMoneyEdit& f) { f.CheckSelf(); }, {TControlProperty::Text}},
      {"entered: the plain amount shows", "1,234.50", [](TQLMoneyEdit& f) { f.FocusEnter(); },
       {TControlProperty::Text, TControlProperty::Focus}},
      {"made read-only", "12", [](TQLMoneyEdit& f) { f.SetReadOnly(true); }, {TControlProperty::ReadOnly}},
      {"made optional", "12", [](TQLMoneyEdit& f) { f.SetCanBeEmpty(true); }, {TControlProperty::Required}},
      {"still required", "12", [](TQLMoneyEdit& f) { f.SetCanBeEmpty(false); }, {}},
      {"another currency: other words", "12", [](TQLMoneyEdit& f) { f.SetMoneyName("USD"); },
       {TControlProperty::Everything}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TQLMoneyEdit field("medTRSAMT", "金额");
    // The field starts required, so "still required" changes nothing and "made optional" is a real
    // change.
    field.SetCanBeEmpty(false);
    field.SetText(c.Start);
    TChangeLog log;
    field.Subscribe(log.Listener());
    c.Act(field);
    std::vector<TControlProperty> heard;
    for (const TControlChange& change : log.Changes) heard.push_back(change.Property);
    EXPECT_EQ(heard, c.Heard);
  }
}

TEST(ControlTree, ListenersSeeTheNewTextBeforeTheFieldsOwnHandler) {
  TQLMoneyEdit field("medTRSAMT", "金额");
  std::vector<std::string> order;
  std::string wordsSeen;
  // The listener reads the field during the notification, which shows that DisplayText and
  // MoneyCaption already hold the new state when Text is reported.
  field.Subscribe([&](TQLControl&, const TControlChange& change) {
    if (change.Property != TControlProperty::Text) return;
    order.push_back("view " + std::string(field.DisplayText()));
    wordsSeen = std::string(field.MoneyCaption());
  });
  // OnChange runs after the listeners, so the expected order is the view first, then the handler.
  field.OnChange = [&](TQLEdit& f) { order.push_back("handler " + std::string(f.DisplayText())); };
  field.SetText("100");
  EXPECT_EQ(order, (std::vector<std::string>{"view 100", "handler 100"}));
  // The amount in words is up to date when the view hears of the text.
  EXPECT_FALSE(wordsSeen.empty());
  EXPECT_EQ(wordsSeen, std::string(field.MoneyCaption()));
}

TEST(ControlTree, MembersMayBeDestroyedInAnyOrder) {
  // A child that goes first leaves its parent; a parent that goes first
  // leaves its children without one.
  auto parent = std::make_unique<TQLPanel>("pnl");
  auto first = std::make_unique<TQLLabel>("a");
  auto second = std::make_unique<TQLLabel>("b");
  parent->Add(*first);
  parent->Add(*second);
  // Destroying the child first removes it from the parent's list, leaving only second at index 0.
  first.reset();
  ASSERT_EQ(parent->Children().size(), 1u);
  EXPECT_EQ(parent->Children()[0], second.get());
  // Destroying the parent first clears second's parent pointer, so second no longer refers to the
  // destroyed panel.
  parent.reset();
  EXPECT_EQ(second->Parent(), nullptr);
}

TEST(ControlTree, SettersNotifyOnlyRealChanges) {
  TQLLabel label("lbl");
  TChangeLog log;
  // Subscribe returns an id, which Unsubscribe takes later.
  int id = label.Subscribe(log.Listener());
  label.SetCaption("名称");
  // The repeated caption and SetVisible(true) on an already visible label change nothing, so only
  // three of the five calls are heard.
  label.SetCaption("名称");
  label.SetVisible(true);
  label.SetVisible(false);
  label.SetHint("提示");
  ASSERT_EQ(log.Changes.size(), 3u);
  EXPECT_EQ(log.Changes[0].Property, TControlProperty::Caption);
  EXPECT_EQ(log.Changes[1].Property, TControlProperty::Visible);
  EXPECT_EQ(log.Changes[2].Property, TControlProperty::Hint);
  label.Unsubscribe(id);
  label.SetCaption("别的");
  EXPECT_EQ(log.Changes.size(), 3u);
}

TEST(ControlTree, AListenerMayUnsubscribeWhileBeingCalled) {
  TQLLabel label("lbl");
  int calls = 0;
  int id = 0;
  // id is assigned only after Subscribe returns, but the listener reads it by reference when it
  // runs, so it sees the real id.
  id = label.Subscribe([&](TQLControl& c, const TControlChange&) {
    ++calls;
    c.Unsubscribe(id);
  });
  label.SetCaption("a");
  // The second caption change is not heard, so unsubscribing during the call affects later
  // notifications.
  label.SetCaption("b");
  EXPECT_EQ(calls, 1);
}

TEST(PageControl, OnlyVisiblePagesBecomeActive) {
  TQLPageControl pages("pgcMain");
  TQLTabSheet detail("tsDetail", "详细信息");
  TQLTabSheet flow("tsFlow", "业务流程");
  // The first page added becomes active without any call.
  pages.AddPage(detail);
  pages.AddPage(flow);
  int changes = 0;
  pages.OnChange = [&](TQLPageControl&) { ++changes; };

  EXPECT_EQ(pages.ActivePage(), &detail);
  EXPECT_TRUE(pages.SetActivePage(flow));
  EXPECT_EQ(pages.ActivePageIndex(), 1);
  // Hiding detail makes index 0 unselectable, and index 5 is out of range. Both calls fail and
  // leave flow active, so OnChange fires only for the one successful switch.
  detail.SetVisible(false);
  EXPECT_FALSE(pages.SetActivePageIndex(0));
  EXPECT_FALSE(pages.SetActivePageIndex(5));
  EXPECT_EQ(pages.ActivePage(), &flow);
  EXPECT_EQ(changes, 1);
}

TEST(Button, AcceleratorLetterOfItsCaption) {
  struct Case {
    const char* caption;
    char letter;
    const char* plain;
  };
  // The accelerator is the character after a single '&', either inside "[&x]" or inline,
  // upper-cased so 'x' gives 'X'; digits also count. "&&" is a literal ampersand with no
  // accelerator, and the bracket group is dropped from the plain caption.
  const Case cases[] = {
      {"查询[&Q]", 'Q', "查询"},  {"退出[&x]", 'X', "退出"},   {"&Exit", 'E', "Exit"},
      {"保存", 0, "保存"},        {"A&&B", 0, "A&B"},          {"经办[&6]", '6', "经办"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(AcceleratorOf(c.caption), c.letter);
    EXPECT_EQ(CaptionWithoutAccelerator(c.caption), c.plain);
  }
}

TEST(Button, AClickNeedsAShowingEnabledButtonAndEndsTheModalRunWithItsResult) {
  TQLFormRoot root;
  TQLPanel panel("pnl");
  TQLButton ok("btnOK", "确定[&O]");
  root.Add(panel);
  panel.Add(ok);
  ok.ModalResult = 1;
  int clicks = 0;
  std::vector<int> results;
  ok.OnClick = [&](TQLButton&) { ++clicks; };
  root.OnModalResult = [&](int result) { results.push_back(result); };

  // Click requires the button to be both effectively enabled and showing. A disabled ancestor
  // refuses, and so does a hidden button.
  panel.SetEnabled(false);
  EXPECT_FALSE(ok.Click());
  panel.SetEnabled(true);
  ok.SetVisible(false);
  EXPECT_FALSE(ok.Click());
  ok.SetVisible(true);
  // Only this click calls OnClick, and it passes the button's ModalResult 1 to the root's
  // OnModalResult.
  EXPECT_TRUE(ok.Click());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(results, std::vector<int>{1});
}

TEST(CheckBoxAndRadioGroup, StateChangesCallTheHandlerOnce) {
  TQLCheckBox box("cbPAYSON", "加急");
  int clicks = 0;
  box.OnClick = [&](TQLCheckBox&) { ++clicks; };
  // Flag text is trimmed and upper-cased, so " y " checks the box, reads back as "Y" and counts as
  // the first handler call.
  box.SetFlagText(" y ");
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(box.FlagText(), "Y");
  // The box is already checked, so this is no change. Click then unchecks it, giving flag "N" and
  // the second handler call.
  box.SetChecked(true);
  EXPECT_TRUE(box.Click());
  EXPECT_EQ(box.FlagText(), "N");
  EXPECT_EQ(clicks, 2);
  box.SetEnabled(false);
  EXPECT_FALSE(box.Click());

  TQLRadioGroup group("rdgCheckOffTyp", "代扣类型");
  group.SetItems({"代扣个人", "代扣企业"});
  int choices = 0;
  group.OnClick = [&](TQLRadioGroup&) { ++choices; };
  // Repeating index 1 adds no call. The out-of-range index 7 clears the choice to -1 and is
  // counted as the second call.
  group.SetItemIndex(1);
  group.SetItemIndex(1);
  EXPECT_EQ(group.Value(), "代扣企业");
  group.SetItemIndex(7);
  EXPECT_EQ(group.ItemIndex(), -1);
  EXPECT_EQ(group.Value(), "");
  EXPECT_EQ(choices, 2);
}

TEST(StatusBar, PanelsOutsideTheBarAreIgnored) {
  // A bar of two panels is indexed 0 and 1, so text for index 2 is dropped. After the count
  // shrinks to 1, panel 1 is outside the bar and reads empty.
  TQLStatusBar bar("StatusBar", 2);
  bar.SetPanelText(1, "共 3 笔");
  bar.SetPanelText(2, "lost");
  EXPECT_EQ(bar.PanelText(1), "共 3 笔");
  EXPECT_EQ(bar.PanelText(2), "");
  bar.SetPanelCount(1);
  EXPECT_EQ(bar.PanelText(1), "");
}

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto system = std::make_unique<THeadlessWindowSystem>();
    headless_ = system.get();
    // SetWindowSystem returns the system it replaces, and TearDown puts that one back. headless_
    // is a plain pointer because ownership moved into the installed system.
    previous_ = SetWindowSystem(std::move(system));
  }
  void TearDown() override { SetWindowSystem(std::move(previous_)); }
  THeadlessWindowSystem* headless_ = nullptr;
  std::unique_ptr<TWindowSystem> previous_;
};

TEST_F(TimerTest, RunsOnlyWhileEnabledAndStopsWhenDestroyed) {
  int ticks = 0;
  {
    TQLTimer timer("InitTm");
    timer.SetInterval(50);
    timer.OnTimer = [&](TQLTimer&) { ++ticks; };
    headless_->AdvanceTime(200);
    // No ticks come before Start, because a timer starts stopped.
    EXPECT_EQ(ticks, 0);  // a timer starts stopped
    timer.Start();
    // With an interval of 50, 120 ms after Start gives ticks at 50 and 100.
    headless_->AdvanceTime(120);
    EXPECT_EQ(ticks, 2);
    // The next tick is now due at 120 + 100 = 220, so 90 ms later nothing has fired and 10 ms more
    // gives the third tick.
    timer.SetInterval(100);  // restarts from now
    headless_->AdvanceTime(90);
    EXPECT_EQ(ticks, 2);
    headless_->AdvanceTime(10);
    EXPECT_EQ(ticks, 3);
    // A handler may stop its own timer.
    timer.OnTimer = [&](TQLTimer& t) {
      ++ticks;
      t.Stop();
    };
    // The replacement handler stops the timer on its first tick, so 300 ms yields only one more
    // tick, for a total of 4.
    headless_->AdvanceTime(300);
    EXPECT_EQ(ticks, 4);
    // The timer is started again just before the scope ends. Its destructor must remove it from
    // the window system, as zero active timers and no further ticks confirm.
    timer.Start();
  }
  EXPECT_EQ(headless_->ActiveTimers(), 0u);
  headless_->AdvanceTime(500);
  EXPECT_EQ(ticks, 4);
}
