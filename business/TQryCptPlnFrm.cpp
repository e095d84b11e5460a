/*
 * Registers the capital plan query under its class name, built from the session's customer and
 * accounting date. It reuses the selection window with the customer made editable.
 */
#include "business/TQryCptPlnFrm.h"

#include "session/Session.h"
#include "session/WindowFactory.h"

namespace {

const TWindowClassRegistration kRegistration("TQryCptPlnFrm", [](const QLString&) {
  return std::make_unique<TQryCptPlnFrm>(GetSessionValue("CorpInfo.CltNbr"), GetSessionValue("LoginInfo.AccDate"));
});

}  // namespace

TQryCptPlnFrm::TQryCptPlnFrm(const QLString& customer, const QLString& accountingDate)
    : TCapitalSelFrm(customer, accountingDate) {
  SetCaption("资金计划查询");
  edCLTNBR.SetReadOnly(false);
  edCLTNBR.SetTextType(ttCltnbr);
  // Hiding the button and clearing the double-click removes both ways to choose a row.
  btnSelect.SetVisible(false);
  lvPlan.OnDblClick = nullptr;
}
