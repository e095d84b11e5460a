/*
 * Reason window. The memo may not be empty and is capped at maxLength. OK checks it before ending
 * the run with IDOK, and AskReason returns the trimmed text only on IDOK.
 */
#include "business/TReasonFrm.h"

TReasonFrm::TReasonFrm(const QLString& caption, const QLString& prompt, int maxLength) {
  SetCaption(caption);
  Width = 400;
  Height = 240;
  lblReason.SetCaption(prompt);
  // The memo's caption is the prompt too, so a field check failure names the field by it.
  mmReason.SetCaption(prompt);
  mmReason.SetCanBeEmpty(false);
  mmReason.MaxLength = maxLength;
  btnCancel.ModalResult = IDCANCEL;
  Root().Add(lblReason);
  Root().Add(mmReason);
  Root().Add(btnOK);
  Root().Add(btnCancel);
  btnOK.OnClick = [this](TQLButton&) { btnOKClick(); };
}

void TReasonFrm::btnOKClick() {
  if (!CheckPanel(Root())) return;
  SetModalResult(IDOK);
}

bool AskReason(QLString& reason, const QLString& caption, const QLString& prompt, int maxLength) {
  TReasonFrm window(caption, prompt, maxLength);
  if (window.ShowModal() != IDOK) return false;
  reason = window.Reason();
  return true;
}
