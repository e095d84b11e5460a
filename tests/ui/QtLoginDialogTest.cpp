// The counter's login dialog: the password goes to the login only, a
// refusal says why and asks again, the operator number is required.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/ui/QtTestSupport.h"
#include "ui/qt/QtLoginDialog.h"

TEST(QtLoginDialog, ARefusalAsksAgainAndTheRightPasswordLogsIn) {
  std::vector<std::pair<std::string, std::string>> attempts;
  TQtLoginDialog dialog(
      [&](const QString& user, const QString& password) {
        attempts.emplace_back(user.toStdString(), password.toStdString());
        return password == QStringLiteral("s3cret") ? QString() : QStringLiteral("SVLGN01 用户号或密码错误");
      },
      QStringLiteral("http://127.0.0.1:8380"));
  dialog.show();
  EXPECT_EQ(dialog.PasswordField()->echoMode(), QLineEdit::Password);

  // Without an operator number nothing is sent.
  QTest::mouseClick(dialog.LoginButton(), Qt::LeftButton);
  EXPECT_TRUE(attempts.empty());
  EXPECT_FALSE(dialog.Failure().isEmpty());

  QTest::keyClicks(dialog.UserField(), QStringLiteral(" K100001 "));
  QTest::keyClicks(dialog.PasswordField(), QStringLiteral("wrong"));
  QTest::mouseClick(dialog.LoginButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isHidden());
  EXPECT_EQ(dialog.Failure().toStdString(), "SVLGN01 用户号或密码错误");
  EXPECT_TRUE(dialog.PasswordField()->text().isEmpty());  // typed again, never left standing

  QTest::keyClicks(dialog.PasswordField(), QStringLiteral("s3cret"));
  QTest::keyClick(dialog.PasswordField(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(dialog.PasswordField()->text().isEmpty());
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(attempts[0], (std::pair<std::string, std::string>{"K100001", "wrong"}));
  EXPECT_EQ(attempts[1], (std::pair<std::string, std::string>{"K100001", "s3cret"}));
  // Nothing the dialog shows holds the password.
  for (QLabel* label : dialog.findChildren<QLabel*>()) EXPECT_FALSE(label->text().contains("s3cret"));
}
