/*
 * Builds the read-only confirmation: the given text in a memo above two buttons whose modal
 * results end the run.
 */
#include "payment/TShowAuthInfoFrm.h"

TShowAuthInfoFrm::TShowAuthInfoFrm(const QLString& text) {
  SetCaption("支付审批确认");
  Width = 560;
  Height = 480;
  reInfo.SetReadOnly(true);
  reInfo.SetText(text);
  Root().Add(reInfo);
  btnOK.ModalResult = IDOK;
  btnCancel.ModalResult = IDCANCEL;
  pnlButtons.Add(btnOK);
  pnlButtons.Add(btnCancel);
  Root().Add(pnlButtons);
}
