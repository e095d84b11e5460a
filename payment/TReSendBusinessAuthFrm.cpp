// The re-send approval window: its criteria, its query and its decision;
// the rest is the base's.
#include "payment/TReSendBusinessAuthFrm.h"

#include "comm/TQLCom.h"
#include "comm/PagedQuery.h"
#include "contracts/QLComContract.h"
#include "payment/ResendRules.h"
#include "session/WindowFactory.h"

namespace {

// Registers the window under its class name so the factory can build it.
const TWindowClassRegistration kRegistration("TReSendBusinessAuthFrm",
                                             [](const QLString&) { return std::make_unique<TReSendBusinessAuthFrm>(); });

}  // namespace

TReSendBusinessAuthFrm::TReSendBusinessAuthFrm() {
  SetCaption("直联支付重发审批");
  cbxBNKCOD.DataField = "BNKCOD";
  cbxBNKCOD.SysParameter = "APBNKTYP";
  edBUSNBR.DataField = "BUSNBR";
  // The existing comment names letters and digits, while the base window's comment for the same
  // text type also lists "*" and "-".
  edBUSNBR.SetTextType(ttAccountNo);  // letters and digits
  edBUSNBR.TextFormat().MaxLength = 20;
  edREFNBR.DataField = "REFNBR";
  edREFNBR.TextFormat().MaxLength = 20;
  edMINAMT.DataField = "MINAMT";
  edMINAMT.TextFormat().MaxLength = 17;
  edMAXAMT.DataField = "MAXAMT";
  edMAXAMT.TextFormat().MaxLength = 17;
  edCACRSN.SetCaption("审批意见:");
  // Who asked for the re-send, and why.
  lvResult.SetColumns(lvResult.ColumnKeys() + "; CACRSN; RSDNAM; RSDDAT", [&] {
    QLStringVector captions;
    for (const TListColumn& column : lvResult.Columns()) captions.push_back(column.Caption);
    for (const char* caption : {"重发原因", "申请人", "申请日期"}) captions.push_back(caption);
    return captions;
  }());

  using TControls = std::initializer_list<TQLControl*>;
  // Criteria go into pnlFields and the two decision buttons into pnlActions, in the header's
  // order.
  for (TQLControl* c : TControls{&cbxBNKCOD, &edBUSNBR, &edREFNBR, &edMINAMT, &edMAXAMT}) pnlFields.Add(*c);
  for (TQLControl* c : TControls{&btnApprove, &btnRefuse}) pnlActions.Add(*c);

  btnApprove.OnClick = [this](TQLButton&) { btnApproveClick(); };
  btnRefuse.OnClick = [this](TQLButton&) { btnRefuseClick(); };
}

// Starts from the base's criteria and replaces only BNKCOD with the condition BankCondition
// derives from the chosen bank code.
QLProperty TReSendBusinessAuthFrm::Criteria() const {
  QLProperty criteria = TReSendBusinessBaseFrm::Criteria();
  criteria["BNKCOD"] = BankCondition(criteria.GetValue("BNKCOD"));
  return criteria;
}

// A single "APRSDQRY" exchange; the rows are the reply's APPAYINFZ section.
QLPropertyVector TReSendBusinessAuthFrm::QueryRows(const QLProperty& criteria) {
  QLIniPlus request;
  request.SetRecord("APRSDQRYX", criteria, 0);
  return ModuleQLCom().CommString("APRSDQRY", request, kQLComExchangeMode).GetSection("APPAYINFZ");
}

// The opinion is trimmed before sending. SendForChecked gets the message code, the "APRSDCHK"
// transaction, a builder that turns rows into the decision packet with this opinion and approve
// flag, and the reply record it reads.
void TReSendBusinessAuthFrm::Decide(bool approve) {
  const QLString opinion = edCACRSN.Text().Trim();
  SendForChecked(
      "APSTM92", "APRSDCHK",
      [&](const QLPropertyVector& rows) { return ResendDecisionPacket(rows, opinion, approve); }, "APRSDCHKZ");
}
