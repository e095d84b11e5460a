/*
 * Builds a fixed-size window showing a title, read-only detail text and an OK button that closes
 * it with IDOK; ShowResultFrm blocks until it is closed.
 */
#include "business/TResultDetailFrm.h"

TResultDetailFrm::TResultDetailFrm(const QLString& title, const QLString& detail) {
  SetCaption("结果信息");
  Width = 520;
  Height = 360;
  lblTitle.SetCaption(title);
  mmDetail.SetReadOnly(true);
  mmDetail.SetText(detail);
  btnOK.ModalResult = IDOK;
  Root().Add(lblTitle);
  Root().Add(mmDetail);
  Root().Add(btnOK);
}

void ShowResultFrm(const QLString& title, const QLString& detail) {
  TResultDetailFrm window(title, detail);
  window.ShowModal();
}
