/*
 * Builds the operator-and-password form and runs each attempt through the login callback. The Log
 * in button's accepted signal reaches TryLogin, which accepts the dialog on an empty answer and
 * otherwise shows the answer in the red failure label. The server row appears only when a server
 * name is given. Every way of closing passes through done, which empties the password field first.
 */
#include "ui/qt/QtLoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt/QtText.h"

TQtLoginDialog::TQtLoginDialog(TLogin login, const QString& server, QWidget* parent)
    : QDialog(parent), login_(std::move(login)) {
  setObjectName(QStringLiteral("LoginDialog"));
  setWindowTitle(ByLanguage("Log in", "登录", "登錄"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  user_ = new QLineEdit(this);
  user_->setObjectName(QStringLiteral("edUser"));
  user_->setMaxLength(20);
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("edPassword"));
  password_->setEchoMode(QLineEdit::Password);
  // No input method, completion or context menu copy for a password.
  password_->setAttribute(Qt::WA_InputMethodEnabled, false);
  password_->setContextMenuPolicy(Qt::NoContextMenu);
  form->addRow(ByLanguage("Operator:", "操作员：", "操作員："), user_);
  form->addRow(ByLanguage("Password:", "密码：", "密碼："), password_);
  if (!server.isEmpty()) {
    auto* where = new QLabel(server, this);
    where->setObjectName(QStringLiteral("lblServer"));
    form->addRow(ByLanguage("Server:", "服务器：", "伺服器："), where);
  }
  layout->addLayout(form);
  failure_ = new QLabel(this);
  failure_->setObjectName(QStringLiteral("lblFailure"));
  failure_->setStyleSheet(QStringLiteral("color: #c00000;"));
  failure_->setWordWrap(true);
  failure_->hide();
  layout->addWidget(failure_);
  auto* buttons = new QDialogButtonBox(this);
  loginButton_ = buttons->addButton(ByLanguage("&Log in", "登录(&L)", "登錄(&L)"), QDialogButtonBox::AcceptRole);
  loginButton_->setObjectName(QStringLiteral("btnLogin"));
  // Default button: Enter in either field tries the login.
  loginButton_->setDefault(true);
  buttons->addButton(ByLanguage("Cancel", "取消", "取消"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TQtLoginDialog::TryLogin);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Cleared again here for a dialog destroyed without ever being closed through done.
TQtLoginDialog::~TQtLoginDialog() { password_->clear(); }

QString TQtLoginDialog::User() const { return user_->text().trimmed(); }

// A hidden label means no failure is shown now, so a text set by an earlier attempt is not
// reported.
QString TQtLoginDialog::Failure() const { return failure_->isHidden() ? QString() : failure_->text(); }

void TQtLoginDialog::TryLogin() {
  // A blank operator number never reaches the callback; the message asks for it and puts the
  // cursor back in that field.
  if (User().isEmpty()) {
    failure_->setText(ByLanguage("Enter the operator number.", "请输入操作员号。", "請輸入操作員號。"));
    failure_->show();
    user_->setFocus();
    return;
  }
  QString password = password_->text();
  QString failure = login_(User(), password);
  password.fill(QChar(0));
  if (failure.isEmpty()) {
    accept();
    return;
  }
  failure_->setText(failure);
  failure_->show();
  // The operator number stays for the retry; only the password is cleared and given the focus.
  password_->clear();
  password_->setFocus();
}

// accept, reject, Escape and the window's close button all end here, so the password field is
// empty whichever way the dialog ends.
void TQtLoginDialog::done(int result) {
  password_->clear();
  QDialog::done(result);
}
