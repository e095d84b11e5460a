#pragma once

#include "controls/QLEdit.h"
#include "core/Export.h"
#include "core/QLString.h"
#include "platform/WindowModel.h"

// The code of the first rule a password entry breaks, or the empty text:
// fewer than 8 bytes in the password (or, when confirming, in the
// confirmation) "BLPWC01"; when confirming, a confirmation that differs
// "BLPWC02", a simple password (IsSimplePasswd) "BLPWC03".
QLString CheckPasswordEntry(const QLString& password, const QLString& confirmation, bool confirming);

// The password dialog of encrypted files ("TFilePasswordDlg"): one password
// field, and a confirmation field when a file is saved. OK closes it only
// when the entry keeps the rules of CheckPasswordEntry; otherwise the
// message of the broken rule is shown and the dialog stays open. The
// window system shows it modally; a renderer (or a headless script) types
// into the fields and clicks.
class KV_EXPORT TFilePasswordDlg : public TWindowModel {
 public:
  explicit TFilePasswordDlg(bool confirming);

  QLString ClassName() const override { return "TFilePasswordDlg"; }
  QLString Caption() const override;
  bool Confirming() const { return confirming_; }

  TQLEdit edPassword{"edPassword", "密码："};
  TQLEdit edConfirm{"edConfirm", "确认密码："};  // shown only when confirming

  // True when the dialog closed with the password.
  bool btnOKClick();
  void btnCancelClick();
  // IDOK, IDCANCEL, or 0 while open.
  int ModalResult() const { return modalResult_; }
  // The password once OK closed the dialog.
  const QLString& Password() const { return password_; }

  // Shows the dialog and returns the password in `password`; false when
  // the operator cancelled.
  static bool Ask(bool confirming, QLString& password);

 private:
  bool confirming_;
  int modalResult_ = 0;
  QLString password_;
};
