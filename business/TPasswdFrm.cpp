/*
 * Password window. OK checks that the field is not empty, then ends the run with IDOK. AskPassword
 * runs it modally and copies the text out only on IDOK.
 */
#include "business/TPasswdFrm.h"

TPasswdFrm::TPasswdFrm(const QLString& caption) {
  SetCaption(caption);
  Width = 320;
  Height = 160;
  edPasswd.SetTextType(ttPassword);
  edPasswd.SetCanBeEmpty(false);
  btnCancel.ModalResult = IDCANCEL;
  Root().Add(edPasswd);
  Root().Add(btnOK);
  Root().Add(btnCancel);
  btnOK.OnClick = [this](TQLButton&) { btnOKClick(); };
}

void TPasswdFrm::btnOKClick() {
  // CheckPanel has already shown the failure, and the window stays open.
  if (!CheckPanel(Root())) return;
  SetModalResult(IDOK);
}

bool AskPassword(QLString& password, const QLString& caption) {
  TPasswdFrm window(caption);
  if (window.ShowModal() != IDOK) return false;
  password = window.Password();
  return true;
}
