/*
 * Shows the given HTML, with an OK button that ends the modal run with IDOK.
 */
#include "business/THtmlPageFrm.h"

THtmlPageFrm::THtmlPageFrm(const QLString& caption, const QLString& html) {
  SetCaption(caption);
  Width = 640;
  Height = 520;
  webPage.SetHtml(html);
  btnOK.ModalResult = IDOK;
  Root().Add(webPage);
  Root().Add(btnOK);
}
