/*
 * Builds the advanced criteria dialog and checks it before it closes. The constructor binds each
 * control to its criterion key and maximum length. It puts the claim's controls on their own
 * panel, nests that panel inside the criteria panel so the one binding covers them, and hides it
 * unless asked. InitFormData then fills the lists and defaults from system parameters, the
 * session's accounting date and the user query. Changing the business state refills the
 * detailed-state box. OK ends with IDOK only after the panel check and the date order pass.
 */
#include "payment/TAdvancedSearchFrm.h"

#include "business/CodeNames.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "controls/FieldSetup.h"
#include "core/TException.h"
#include "format/DateFormat.h"
#include "payment/QueryRules.h"
#include "session/Session.h"

namespace {

void Bind(TQLEdit& field, const char* key, int maxLength) {
  field.DataField = key;
  field.TextFormat().MaxLength = maxLength;
}

}  // namespace

TAdvancedSearchFrm::TAdvancedSearchFrm(bool insuranceCriteria) {
  SetCaption("高级查询");
  Width = 640;
  Height = 560;
  // All four date fields take the date text type, but only the main period is compulsory; the
  // filing dates may stay empty.
  for (TQLEdit* date : {&dtBEGDAT, &dtENDDAT, &dtBegFd1, &dtEndFd1}) date->SetTextType(ttDate);
  dtBEGDAT.DataField = "BEGDAT";
  dtENDDAT.DataField = "ENDDAT";
  dtBEGDAT.SetCanBeEmpty(false);
  dtENDDAT.SetCanBeEmpty(false);
  SetUpCriterionBox(cbxDATTYP, "DATTYP", "APDATFG2");
  cbxDATTYP.SetCanBeEmpty(false);
  edBUSNBR.SetTextType(ttAccountNo);
  Bind(edBUSNBR, "BUSNBR", 12);
  Bind(edREFNBR, "REFNBR", 20);
  edCLTNBR.SetTextType(ttCltnbr);
  edCLTNBR.DataField = "CLTNBR";
  edAccNbr.SetTextType(ttAccountNo);
  Bind(edAccNbr, "CLTACC", 35);
  Bind(edInnAcc, "INNACC", 20);
  Bind(edTRSUSE, "TRSUSE", 60);
  Bind(edREVNAM, "REVNAM", 200);
  edMINAMT.DataField = "MINAMT";
  edMAXAMT.DataField = "MAXAMT";
  cbxCCYNBR.DataField = "CCYNBR";
  SetUpCriterionBox(cbxBNKTYP, "BNKCOD", "APBNKTYP");
  SetUpCriterionBox(cbxOPRMOD, "OPRMOD", "APOPRMOD");
  SetUpCriterionBox(cbxPAYTYP, "PAYTYP", "APPAYTY2");
  SetUpCriterionBox(cbxTRSSTU, "TRSSTU", "APTRSSTU");
  cbxOPTSTU.DataField = "OPTSTU";
  SetUpCriterionBox(cbxOPRTYP, "OPRTYP", "APOPRTY3");
  SetUpCriterionBox(cbxIPUTYP, "IPUTYP", "APIPUTYP");
  cbxUSRNBR.DataField = "USRNBR";
  Bind(edERPCM1, "ERPCM1", 255);
  Bind(edERPCM2, "ERPCM2", 255);
  Bind(edERPCM3, "ERPCM3", 255);
  dtBegFd1.DataField = "BEGFD1";
  dtEndFd1.DataField = "ENDFD1";
  SetUpCriterionBox(cbxExpFd2, "EXPFD2", "APREVTYP");
  SetUpCriterionBox(cbxExpFd3, "EXPFD3", "APBILFLG");
  SetUpCriterionBox(cbxBusTyp, "BUSTYP", "APEXPBUS");

  // Criteria() then carries only the fields the operator filled, and leaves hidden ones out, so a
  // hidden claim panel or inner account adds nothing.
  criteria_.OmitEmpty = true;
  criteria_.Hidden = THiddenField::Omit;

  for (TQLControl* c : std::initializer_list<TQLControl*>{
           &dtBEGDAT, &dtENDDAT, &cbxDATTYP, &edBUSNBR, &edREFNBR, &edCLTNBR, &edAccNbr, &edInnAcc,
           &edTRSUSE, &edREVNAM, &edMINAMT, &edMAXAMT, &cbxCCYNBR, &cbxBNKTYP, &cbxOPRMOD, &cbxPAYTYP,
           &cbxTRSSTU, &cbxOPTSTU, &cbxOPRTYP, &cbxIPUTYP, &cbxUSRNBR, &edERPCM1, &edERPCM2, &edERPCM3})
    pnlCriteria.Add(*c);
  for (TQLControl* c : std::initializer_list<TQLControl*>{&dtBegFd1, &dtEndFd1, &cbxExpFd2, &cbxExpFd3, &cbxBusTyp})
    pnlInsurance.Add(*c);
  // Nested in pnlCriteria so that criteria_, which is bound to that panel, also reads the claim's
  // fields.
  pnlCriteria.Add(pnlInsurance);
  pnlInsurance.SetVisible(insuranceCriteria);
  Root().Add(pnlCriteria);
  Root().Add(btnOK);
  Root().Add(btnCancel);
  btnCancel.ModalResult = IDCANCEL;
  btnOK.OnClick = [this](TQLButton&) { btnOKClick(); };
  cbxTRSSTU.OnChange = [this](TQLComboBox&) { cbxTRSSTUChange(); };
}

void TAdvancedSearchFrm::InitFormData() {
  edInnAcc.SetVisible(SysParamFlag("APINNPAY", "ISINNPAY"));
  // The remarks are named as the customer names them.
  const std::pair<TQLEdit*, const char*> remarks[] = {{&edERPCM1, "ERPCM1"}, {&edERPCM2, "ERPCM2"}, {&edERPCM3, "ERPCM3"}};
  for (const auto& [field, key] : remarks) {
    const QLString caption = ModuleSysParamSource().SysParamValue("APSHWNAM", key);
    if (!caption.empty()) field->SetCaption(caption);
  }
  // The first date type is selected only when none is chosen yet, so an existing choice is kept.
  if (cbxDATTYP.ItemIndex() < 0 && cbxDATTYP.Count() > 0) cbxDATTYP.SetItemIndex(0);
  const QLString today = PlainDate(GetSessionValue("LoginInfo.AccDate"));
  // Both ends default to the session's accounting date, which passes DatesInOrder; dates already
  // filled are left as they are.
  if (dtBEGDAT.Text().empty()) dtBEGDAT.SetText(today);
  if (dtENDDAT.Text().empty()) dtENDDAT.SetText(today);
  FillCurrencyBox(cbxCCYNBR);
  try {
    QLIniPlus request;
    // The empty record carries no filter.
    request.SetRecord("APUSRQRYX", QLProperty(), 0);  // the users of the operator's company
    QLIniPlus reply;
    CommQueryAll("APUSRQRY", request, reply, "APCONTRSY");
    cbxUSRNBR.SetItemsFromRecords(reply.GetSection("APUSRQRYO"), "USRNBR", "USRNAM");
  } catch (const TException& e) {
    // Without the list the maker is not a criterion; the rest still works.
    ShowErrorText(e.Message);
  }
}

void FillDetailedStatusBox(TQLComboBox& box, const QLString& status) {
  // The ERP pretreatment flag decides which table state "1" uses. An empty table name, as for no
  // state, empties the box instead of filling it.
  const QLString table = DetailedStatusTable(status, SysParamFlag("APERPPRE", "PRE"));
  if (table.empty())
    box.Clear();
  else
    FillParameterBox(box, table);
}

void TAdvancedSearchFrm::cbxTRSSTUChange() { FillDetailedStatusBox(cbxOPTSTU, cbxTRSSTU.Key()); }

void TAdvancedSearchFrm::btnOKClick() {
  // The panel check runs first, so required or malformed fields are reported before the date
  // order.
  if (!CheckPanel(pnlCriteria)) return;
  if (!DatesInOrder(dtBEGDAT.Text(), dtENDDAT.Text())) {
    ShowErrorText("APPUB03");
    FocusControl(dtBEGDAT);
    return;
  }
  SetModalResult(IDOK);
}
