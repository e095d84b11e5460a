#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The counter's login: operator number and password, in the operator's
// language. "Login" hands both to `login`, which answers the empty text on
// success (the dialog then accepts) or the reason it failed (shown; the
// password is cleared for the next attempt). The password is echoed as
// dots and never leaves the dialog except through `login`; the dialog
// wipes its copy when it closes.
class TQtLoginDialog : public QDialog {
 public:
  using TLogin = std::function<QString(const QString& user, const QString& password)>;

  TQtLoginDialog(TLogin login, const QString& server, QWidget* parent = nullptr);
  ~TQtLoginDialog() override;

  QString User() const;
  QLineEdit* UserField() const { return user_; }
  QLineEdit* PasswordField() const { return password_; }
  QPushButton* LoginButton() const { return loginButton_; }
  QString Failure() const;

  void done(int result) override;

 private:
  void TryLogin();

  TLogin login_;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLabel* failure_ = nullptr;
  QPushButton* loginButton_ = nullptr;
};
