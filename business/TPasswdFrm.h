#pragma once

#include "business/TBaseTemplateFrm.h"
#include "controls/Button.h"
#include "controls/QLEdit.h"

// Asks the operator for a password (an approval's confirmation). The
// password stays in the field only; it is never logged or shown.
class TPasswdFrm : public TBaseTemplateFrm {
 public:
  explicit TPasswdFrm(const QLString& caption = "请输入密码");
  QLString ClassName() const override { return "TPasswdFrm"; }

  TQLEdit edPasswd{"edPasswd", "密码"};
  TQLButton btnOK{"btnOK", "确定[&O]"};
  TQLButton btnCancel{"btnCancel", "取消[&C]"};

  QLString Password() const { return edPasswd.Text(); }

  // OK: the field must not be empty; then the run ends with IDOK.
  void btnOKClick();
};

// Shows the password window; true and the password when the operator
// confirmed one.
bool AskPassword(QLString& password, const QLString& caption = "请输入密码");
