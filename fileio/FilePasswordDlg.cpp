/*
 * Password entry for encrypted files: CheckPasswordEntry holds the rules, and the modal dialog
 * applies them when OK is clicked. Ask builds and shows the dialog and hands back the password
 * only after a confirmed OK.
 */
#include "fileio/FilePasswordDlg.h"

#include "comm/ResourceText.h"
#include "format/FieldCheck.h"
#include "platform/WindowSystem.h"

QLString CheckPasswordEntry(const QLString& password, const QLString& confirmation, bool confirming) {
  constexpr int kMinLength = 8;
  // Length is checked before equality. For example, when confirming with a 10-byte password and a
  // 7-byte confirmation, the result is BLPWC01, not BLPWC02.
  if (password.Length() < kMinLength || (confirming && confirmation.Length() < kMinLength)) return "BLPWC01";
  // When opening a file, only the length rule applies, so a simple password is accepted.
  if (!confirming) return QLString();
  if (password != confirmation) return "BLPWC02";
  if (IsSimplePasswd(password)) return "BLPWC03";
  return QLString();
}

TFilePasswordDlg::TFilePasswordDlg(bool confirming) : confirming_(confirming) {
  // Both fields take any text and echo '*'.
  for (TQLEdit* edit : {&edPassword, &edConfirm}) {
    edit->SetTextType(ttAny);
    edit->SetPasswordChar('*');
  }
  // The confirmation field is hidden when opening a file, and its text is then ignored.
  edConfirm.SetVisible(confirming);
}

QLString TFilePasswordDlg::Caption() const { return confirming_ ? "设置文件密码" : "输入文件密码"; }

bool TFilePasswordDlg::btnOKClick() {
  // When not confirming, an empty confirmation is passed, so stale text in edConfirm never counts.
  QLString code = CheckPasswordEntry(edPassword.Text(), confirming_ ? edConfirm.Text() : QLString(), confirming_);
  if (!code.empty()) {
    WindowSystem().MessageBox(MessageWords(code), Caption(), MB_OK | MB_ICONERROR);
    return false;
  }
  // The password is stored only on success, so Password() stays empty after a refused OK.
  password_ = edPassword.Text();
  modalResult_ = IDOK;
  return true;
}

void TFilePasswordDlg::btnCancelClick() {
  // Cancel clears any earlier password, so none outlives the dialog.
  password_.clear();
  modalResult_ = IDCANCEL;
}

bool TFilePasswordDlg::Ask(bool confirming, QLString& password) {
  TFilePasswordDlg dialog(confirming);
  int result = WindowSystem().ShowWindow(dialog, true);
  // Both the window system's result and the dialog's own ModalResult must be IDOK.
  if (result != IDOK || dialog.ModalResult() != IDOK) return false;
  password = dialog.Password();
  return true;
}
