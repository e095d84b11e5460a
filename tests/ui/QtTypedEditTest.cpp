// Typed fields on screen: real key events, pastes and input-method commits
// reach the field's model and only what its filter takes is shown; leaving
// a field runs its check and reformats it.
#include <QClipboard>
#include <QInputMethodEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/Form.h"
#include "controls/QLMoneyEdit.h"
#include "controls/WindowMessageSink.h"
#include "tests/ui/QtTestSupport.h"
#include "ui/qt/QtFormView.h"
#include "ui/qt/QtTypedEdit.h"

namespace {

// A small entry panel: amount, date, name, digits and a button.
struct EntryForm {
  EntryForm() {
    edDate.SetTextType(ttDate);
    edDigits.SetTextType(ttDigit);
    panel.Add(medAmount);
    panel.Add(edDate);
    panel.Add(edName);
    panel.Add(edDigits);
    panel.Add(btnOK);
    root.Add(panel);
    for (TQLEdit* edit : {static_cast<TQLEdit*>(&medAmount), &edDate, &edName, &edDigits}) edit->SetMessageSink(&sink);
  }

  TWindowMessageSink sink{WindowSystem(), Gbk("录入")};
  TQLFormRoot root{"frmEntry"};
  TQLPanel panel{"pnlEntry"};
  TQLMoneyEdit medAmount{"medAmount", Gbk("金额")};
  TQLEdit edDate{"edDate", Gbk("日期")};
  TQLEdit edName{"edName", Gbk("名称")};
  TQLEdit edDigits{"edDigits", Gbk("编号")};
  TQLButton btnOK{"btnOK", Gbk("确定[&O]")};
};

class QtTypedEditTest : public QtWindowsTest {
 protected:
  void SetUp() override {
    QtWindowsTest::SetUp();
    form_ = std::make_unique<EntryForm>();
    view_ = std::make_unique<TQtFormView>(std::make_unique<TQtRootHooks>(form_->root, Gbk("录入")));
    view_->show();
    view_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
  }
  void TearDown() override {
    view_.reset();
    form_.reset();
    QtWindowsTest::TearDown();
  }

  TQtTypedEdit* Field(const char* name) const { return dynamic_cast<TQtTypedEdit*>(view_->WidgetOf(QString(name))); }
  QLabel* Words() const { return view_->findChild<QLabel*>(QStringLiteral("medAmountWords")); }

  std::unique_ptr<EntryForm> form_;
  std::unique_ptr<TQtFormView> view_;
};

}  // namespace

TEST_F(QtTypedEditTest, KeysTypedIntoAMoneyFieldPassItsFilter) {
  struct Case {
    const char* keys;
    const char* shown;
    const char* words;
  } cases[] = {
      {"12.34", "12.34", "￥壹拾贰元叁角肆分"},
      {"12.345", "12.34", "￥壹拾贰元叁角肆分"},           // no third decimal
      {"12345678901234", "1234567890123", nullptr},       // no fourteenth digit before the point
      {"-7", "7", "￥柒元整"},                              // never negative
      {"1a,2 b3", "123", "￥壹佰贰拾叁元整"},               // letters, separators, blanks dropped
      {"1.2.3", "1.23", "￥壹元贰角叁分"},                  // one point only
      {"一二", "", ""},                                     // no Chinese in an amount
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    form_->medAmount.SetText("");
    view_->SyncFromModels();
    TQtTypedEdit* field = Field("medAmount");
    ASSERT_NE(field, nullptr);
    TypeKeys(field, QString::fromUtf8(c.keys));
    EXPECT_EQ(field->text().toStdString(), c.shown);
    EXPECT_EQ(Utf8(form_->medAmount.DisplayText()), c.shown);
    if (c.words != nullptr) {
      EXPECT_EQ(Words()->text().toStdString(), c.words);
    }
  }
}

TEST_F(QtTypedEditTest, ASelectionIsReplacedAndEditingKeysGoThroughTheModel) {
  TQtTypedEdit* field = Field("medAmount");
  TypeKeys(field, QStringLiteral("12.34"));
  // A full number takes no further digit, unless it replaces a selection.
  TypeKeys(field, QStringLiteral("5"));
  EXPECT_EQ(field->text(), QStringLiteral("12.34"));
  field->setSelection(3, 2);
  TypeKeys(field, QStringLiteral("9"));
  EXPECT_EQ(field->text(), QStringLiteral("12.9"));
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Home);
  QTest::keyClick(field, Qt::Key_Delete);
  EXPECT_EQ(field->text(), QStringLiteral("2."));
  EXPECT_EQ(Utf8(form_->medAmount.DisplayText()), "2.");
  // Undo would bring back a text the model never held.
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->text(), QStringLiteral("2."));
}

TEST_F(QtTypedEditTest, InputMethodCommitsAndPastesFollowTheFieldsRules) {
  // A Chinese name comes from an input method, character by character
  // through the filter; an amount takes none of it.
  for (const char* name : {"edName", "medAmount"}) {
    SCOPED_TRACE(name);
    TQtTypedEdit* field = Field(name);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("工行ABC"));
    QApplication::sendEvent(field, &commit);
  }
  EXPECT_EQ(Utf8(form_->edName.DisplayText()), "工行ABC");
  EXPECT_EQ(Field("medAmount")->text(), QString());

  struct Case {
    const char* field;
    const char* clipboard;
    const char* result;
  } cases[] = {
      {"edDigits", "12a", ""},          // one bad character: nothing pasted
      {"edDigits", "0123", "0123"},
      {"medAmount", "1234.5", "1234.5"},
      {"medAmount", "12.345", "1234.5"},  // refused: the field keeps its text
      {"edName", "招商局", "工行ABC招商局"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.clipboard);
    TQtTypedEdit* field = Field(c.field);
    field->end(false);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text().toStdString(), c.result);
  }
}

TEST_F(QtTypedEditTest, LeavingAFieldChecksItAndReformatsAnAmount) {
  TQtTypedEdit* amount = Field("medAmount");
  TQtTypedEdit* date = Field("edDate");
  amount->setFocus();
  QApplication::processEvents();
  TypeKeys(amount, QStringLiteral("1234.5"));
  QTest::keyClick(amount, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), date);
  EXPECT_EQ(amount->text().toStdString(), "1,234.50");
  EXPECT_EQ(Words()->text().toStdString(), "￥壹仟贰佰叁拾肆元伍角");

  // An impossible date keeps the focus and says why, in the operator's
  // language.
  TypeKeys(date, QStringLiteral("20261340"));
  QTest::keyClick(date, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), date);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Text.left(5).toStdString(), "FMCOM");
  EXPECT_EQ(messages_[0].Caption.toStdString(), "录入");
  EXPECT_TRUE(form_->edDate.Focused());

  // Corrected, it lets go; back in the amount the plain value is selected
  // for editing.
  date->selectAll();
  TypeKeys(date, QStringLiteral("20261231"));
  amount->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), amount);
  EXPECT_EQ(amount->text().toStdString(), "1234.50");
  EXPECT_EQ(amount->selectedText().toStdString(), "1234.50");
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(QtTypedEditTest, AClickThatWouldTakeTheFocusFromAFailingFieldDoesNotCount) {
  int clicks = 0;
  form_->btnOK.OnClick = [&](TQLButton&) { ++clicks; };
  auto* ok = dynamic_cast<QPushButton*>(view_->WidgetOf(QStringLiteral("btnOK")));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text().toStdString(), "确定[&O]");

  TQtTypedEdit* date = Field("edDate");
  date->setFocus();
  QApplication::processEvents();
  TypeKeys(date, QStringLiteral("20261340"));
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(messages_.size(), 1u);  // said once, not again for the click
  EXPECT_EQ(QApplication::focusWidget(), date);

  // Its accelerator asks the field too.
  QTest::keyClick(view_->windowHandle(), Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return messages_.size() >= 2; }, 5000)) << "the accelerator asked nothing";
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(messages_.size(), 2u);

  date->selectAll();
  TypeKeys(date, QStringLiteral("20261231"));
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST_F(QtTypedEditTest, AHiddenFieldLeavesNoHoleAmongTheFields) {
  // Row and column of a field's editor in its grid.
  auto cell = [&](const char* name) {
    QWidget* widget = view_->WidgetOf(QString(name));
    for (QGridLayout* grid : view_->findChildren<QGridLayout*>()) {
      for (QWidget* w = widget; w != nullptr && w != view_.get(); w = w->parentWidget()) {
        int index = grid->indexOf(w);
        if (index < 0) continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        return std::make_pair(row, column);
      }
    }
    return std::make_pair(-1, -1);
  };
  // Two pairs a row: amount and date, then name and digits.
  EXPECT_EQ(cell("edName"), std::make_pair(1, 1));
  EXPECT_EQ(cell("edDigits"), std::make_pair(1, 3));

  // Hidden as a control-info rule hides it: the fields after it move up.
  form_->edDate.SetVisible(false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cell("edName") == std::make_pair(0, 3); }, 2000));
  EXPECT_EQ(cell("edDigits"), std::make_pair(1, 1));
  EXPECT_FALSE(view_->WidgetOf(QStringLiteral("edDate"))->isVisible());

  // Shown again: the field tells the view, which puts it back.
  form_->edDate.SetVisible(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return cell("edDate") == std::make_pair(0, 3); }, 2000));
  EXPECT_EQ(cell("edName"), std::make_pair(1, 1));
  EXPECT_TRUE(view_->WidgetOf(QStringLiteral("edDate"))->isVisible());
}

// What window code does to a field reaches its widgets at once: no sync,
// no notice from the window.
TEST_F(QtTypedEditTest, AFieldChangedByWindowCodeRedrawsItself) {
  TQtTypedEdit* field = Field("edName");
  ASSERT_NE(field, nullptr);
  auto* caption = [&]() -> QLabel* {
    for (QLabel* label : view_->findChildren<QLabel*>())
      if (label->text().contains(QString::fromUtf8("名称"))) return label;
    return nullptr;
  }();
  ASSERT_NE(caption, nullptr);

  form_->edName.SetText(Gbk("深圳分行"));
  EXPECT_EQ(Utf8(FromQtLossy(field->text())), "深圳分行");
  form_->edName.SetReadOnly(true);
  EXPECT_TRUE(field->isReadOnly());
  form_->edName.SetEnabled(false);
  EXPECT_FALSE(field->isEnabled());
  form_->edName.EmptyOption = epDisplayAsterisk;
  form_->edName.SetCanBeEmpty(false);
  EXPECT_TRUE(caption->text().contains(QLatin1Char('*')));
  form_->edName.SetCaption(Gbk("户名"));
  EXPECT_TRUE(caption->text().contains(QString::fromUtf8("户名")));
  form_->medAmount.SetText("100");
  EXPECT_EQ(Words()->text().toStdString(), "￥壹佰元整");
}
