// The look-ups of the single payment window: the payer account's details,
// saved payees (typed, or chosen from the list the background look-up
// fills), payee banks and their interbank numbers, the selection dialogs
// and the capital plan items.
#include "business/AccountServices.h"
#include "business/CodeNames.h"
#include "business/CommonDialogs.h"
#include "business/PublicMethod.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "core/TException.h"
#include "format/AmountFormat.h"
#include "session/Session.h"
#include "session/WindowFactory.h"
#include "business/HtmlPage.h"
#include "business/THtmlPageFrm.h"
#include "payment/PayeeFields.h"
#include "payment/PaymentRules.h"
#include "payment/QryRevThread.h"
#include "payment/TPaymentFrm.h"

// ---------------------------------------------------------------------------
// Payer account

void TPaymentFrm::edPTOBNKIACExit() {
  if (filling_) return;
  QueryPayerAccount();
}

void TPaymentFrm::QueryPayerAccount() {
  // Every look-up below works from the trimmed account text, so surrounding spaces never make a
  // different account.
  const QLString account = edPTOBNKIAC.Text().Trim();
  // An emptied field drops the payer's details, the bank's settings and the bank type, so nothing
  // of the previous account stays on the label or in the rules.
  if (account.empty()) {
    payment_.Payer.clear();
    bankConfig_.clear();
    payerBankType_.clear();
    lblAccInfo.SetCaption(QLString());
    return;
  }
  // An account whose details are already held and whose bank type is known is not asked for again.
  // An empty bank type means the details came from a record or a dialog without a look-up, so the
  // query runs.
  if (account == payment_.Payer.GetValue("BACNBR") && !payerBankType_.empty()) return;
  try {
    QLProperty request;
    request["BACNBR"] = account;
    // The sequence is sent only when the held details belong to this same account, as after the
    // account dialog. A newly typed account goes out with an empty sequence.
    request["ACTSEQ"] = payment_.Payer.GetValue("BACNBR") == account ? payment_.Payer.GetValue("ACTSEQ") : QLString();
    request["QRYFLG"] = "Y";
    QLProperty details;
    CommQueryRecord("ACBNKQYR", "ACBNKQYRX", "ACBNKQYRZ", request, details);
    // An empty answer counts as a failure and goes to the handler below, which clears the payer as
    // for any other error.
    if (details.empty()) throw TException("APPUB11");
    // The typed number is filled in when the answer lacks it, so the early return above and the
    // submission's currency check both see this account as looked up.
    if (details.GetValue("BACNBR").empty()) details["BACNBR"] = account;
    payment_.Payer = details;
  } catch (const TException& e) {
    payment_.Payer.clear();
    payerBankType_.clear();
    lblAccInfo.SetCaption(QLString());
    ShowErrorText(e.Message);
    return;
  }
  // The bank type is set only after a successful query. It selects the control information and the
  // table of transfer methods.
  payerBankType_ = payment_.Payer.GetValue("BLGBNK").Trim();
  const QLString currency = payment_.Payer.GetValue("CCYNBR");
  QLString bank = payment_.Payer.GetValue("OPNBNK");
  if (bank.empty()) bank = payment_.Payer.GetValue("BNKNAM");
  // The label shows the account name, the opening bank (else the bank name), the available balance
  // with the currency sign, and the date and time of the last update.
  lblAccInfo.SetCaption(payment_.Payer.GetValue("ACTNAM") + "  " + bank + "  " + MessageWords("APSPI10") + ": " +
                        ModuleSysParamSource().CurrencySign(currency) +
                        CurrencyToStrF(payment_.Payer.GetValue("AVLBAL")) + "  " + MessageWords("APSPI11") + ": " +
                        payment_.Payer.GetValue("LUPDAT") + " " + payment_.Payer.GetValue("LUPTIM"));
  // The amount field's currency follows the account's, but only when the account gives one.
  if (!currency.empty()) medPTOTRSAMT.SetMoneyName(currency);

  // The bank's own settings for the account: what it offers beyond the
  // standard (pay channels, transfer methods).
  Status("APPUB44");
  // The settings are cleared before the query, so a failed query leaves the standard lists and not
  // those of the previous account.
  bankConfig_.clear();
  try {
    QLProperty request;
    request["ACTNBR"] = account;
    request["ACTSEQ"] = payment_.Payer.GetValue("ACTSEQ");
    QLPropertyVector settings;
    CommQuerySection("ACBNKCFG", "ACBNKCFGX", "ACBNKCFGY", request, settings);
    // Settings are keyed by their trimmed code. A code that comes twice keeps the value of its
    // last row.
    for (const QLProperty& setting : settings)
      bankConfig_[setting.GetValue("PARCOD").Trim()] = setting.GetValue("BNKINF").Trim();
  } catch (const TException&) {
    // An account without settings of its own uses the standard lists.
  }
  Status("APPUB45");
  // The settings must be in place before the pay channels and transfer methods are rebuilt. The
  // control information that follows reads the bank type and the URGENT setting.
  RebuildPayChannels();
  RebuildTransferMethods();
  Status(QLString());
  ApplyControlInfo();
  RebuildHelpPage();
}

void TPaymentFrm::edInnerAccountExit() {
  const QLString account = edInnerAccount.Text().Trim();
  // The hint is cleared first, so a failed or skipped look-up leaves no name from an earlier
  // account.
  edInnerAccount.SetHint(QLString());
  if (account.empty() || !edInnerAccount.Visible()) return;
  try {
    const QLProperty inner = PublicMethod().GetInnerAccInfo(account, PaymentUseCode(PayType()));
    edInnerAccount.SetHint(inner.GetValue("ACTNAM"));
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

// ---------------------------------------------------------------------------
// Payee

void TPaymentFrm::edPTOREVACCChange() {
  if (filling_) return;
  // The old match list is hidden on each keystroke until the new look-up reports its matches.
  lvThirdPart.SetVisible(false);
  StartPayeeLookup();
}

void TPaymentFrm::StartPayeeLookup() {
  // Too short a text starts nothing; a run of this window still going
  // keeps the newest wish and runs it next.
  payeeLookup_->Start(Handle(), PayType(), edPTOREVACC.Text().Trim(), edPTOREVNAM.Text().Trim());
}

void TPaymentFrm::AddPayeeMatch(const TPayeeMatch& match) {
  // The single match is wrapped in a vector for the code translation. Names are translated only
  // where the match came without them.
  QLPropertyVector rows{match.Record};
  if (rows[0].GetValue("BNKTYPNM").empty()) TranslateCodes(rows, "BNKTYP", "BNKTYPNM", "APBNKTYP", cnSysParam);
  if (rows[0].GetValue("C_COPFLG").empty()) TranslateCodes(rows, "COPFLG", "C_COPFLG", "APCOPFLG", cnSysParam);
  lvThirdPart.AddRow(rows[0]);
}

bool TPaymentFrm::PayeeTyping() {
  const TQLControl* at = ActiveControl();
  // True only while the focus is in the payee account or payee name field.
  return at == &edPTOREVACC || at == &edPTOREVNAM;
}

void TPaymentFrm::PayeeLookupFinished(int matches) {
  // The list helps while the operator is in the payee fields; once a
  // payee was chosen or the operator moved on it stays out of the way.
  if (!PayeeTyping()) return;
  // The list is shown only when the finished run found matches and the list actually holds rows.
  lvThirdPart.SetVisible(matches > 0 && lvThirdPart.RowCount() > 0);
}

void TPaymentFrm::edPTOREVACCExit() {
  if (filling_) return;
  const QLString account = edPTOREVACC.Text().Trim();
  if (account.empty()) return;
  Status("APSTM53");
  try {
    // Pay type 204 with receiver type 3 takes the payee from the inner accounts instead of the
    // saved payees.
    if (PayType() == "204" && cbxRevTyp.Key() == "3") {
      // An inner transfer: the payee is one of the inner accounts.
      QLProperty inner = PublicMethod().GetInnerAccInfo(account, PaymentUseCode("204"));
      edPTOREVNAM.SetText(inner.GetValue("ACTNAM"));
    } else {
      QLProperty query;
      query["OTHACC"] = account;
      const QLPropertyVector payees = SavedPayees(query);
      // Exactly one saved payee fills the fields at once. Several are listed for the operator to
      // choose from. None leaves the typed account as it is.
      if (payees.size() == 1) {
        FillPayee(payees[0]);
      } else if (payees.size() > 1) {
        lvThirdPart.SetRows(payees);
        lvThirdPart.SetVisible(true);
      }
    }
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
  // The status is cleared after a failure too, because the handler does not return.
  Status(QLString());
}

void TPaymentFrm::lvThirdPartDblClick() {
  const int row = lvThirdPart.ItemIndex();
  // A double click with no selected row (index -1) does nothing.
  if (row < 0) return;
  FillPayee(lvThirdPart.Row(row));
  lvThirdPart.SetVisible(false);
}

void TPaymentFrm::FillPayee(const QLProperty& payee) {
  // The flag stops the change and exit handlers fired by filling the fields from starting look-ups
  // or queries of their own. It must be reset after the fill.
  filling_ = true;
  TPayeeFields{edPTOREVACC, edPTOREVNAM, edREVBNK,    cbxBNKTYP, cbxPTOREVPRV,
               cbxPTOREVCIT, edPTOREVEML, edPTOREVMOB, &edBRDNBR, &cbxCopFlg}
      .Fill(payee);
  // The payee's sequence and client are kept for the record built at submission.
  payment_.PayeeSequence = payee.GetValue("ACTSEQ");
  payeeClient_ = payee.GetValue("OTHCLT");
  filling_ = false;
}

void TPaymentFrm::cbxPTOREVPRVChange() {
  // With no province selected, the province is empty and the city box is emptied.
  const QLString province = cbxPTOREVPRV.ItemIndex() >= 0 ? cbxPTOREVPRV.Key() : QLString();
  if (province.empty()) {
    cbxPTOREVCIT.Clear();
    return;
  }
  FillCityBox(cbxPTOREVCIT, province);
}

void TPaymentFrm::edBRDNBRExit() {
  if (filling_) return;
  const QLString number = edBRDNBR.Text().Trim();
  if (number.empty()) return;
  QLPropertyVector branches;
  try {
    QLProperty request;
    request["BRDNBR"] = number;
    // A failed query reports APPUB62. A query that returns no branch reports APPUB61.
    CommQuerySection("SYBRAQRY", "SYBRAQRYX", "SYBRADTAY", request, branches);
  } catch (const TException&) {
    ShowErrorText("APPUB62");
    return;
  }
  if (branches.empty()) {
    ShowErrorText("APPUB61");
    return;
  }
  const QLProperty& branch = branches[0];
  // A code that is not in the box's list is still shown, as the box's raw text.
  if (!cbxPTOREVPRV.SelectKey(branch.GetValue("PVCCOD").Trim())) cbxPTOREVPRV.SetText(branch.GetValue("PVCCOD"));
  if (!cbxPTOREVCIT.SelectKey(branch.GetValue("CTYCOD").Trim())) cbxPTOREVCIT.SetText(branch.GetValue("CTYCOD"));
  edREVBNK.SetText(branch.GetValue("WHLNAM"));
  // The interbank bank number of the first branch found is kept for the record.
  payeeBankNumber_ = branch.GetValue("BNKNBR");
}

void TPaymentFrm::btnSearchRevBnkClick() {
  QLPropertyVector banks;
  const QLString failure =
      FindPayeeBanks(edREVBNK.Text(), cbxPTOREVCIT.ItemIndex() >= 0 ? cbxPTOREVCIT.Key() : QLString(), banks);
  if (!failure.empty()) {
    // A search that found nothing leaves no list of an earlier one behind.
    if (failure == "APPBO42") {
      lvBankName.Clear();
      lvBankName.SetVisible(false);
    }
    ShowErrorText(failure);
    return;
  }
  lvBankName.SetRows(banks);
  lvBankName.SetVisible(true);
}

void TPaymentFrm::lvBankNameDblClick() {
  const int row = lvBankName.ItemIndex();
  if (row < 0) return;
  const QLProperty bank = lvBankName.Row(row);
  edREVBNK.SetText(bank.GetValue("WHLNAM"));
  edBRDNBR.SetText(bank.GetValue("BRDNBR"));
  // The city is looked for only when the province was found, since the city list belongs to the
  // province.
  if (cbxPTOREVPRV.SelectKey(bank.GetValue("PVCCOD").Trim())) cbxPTOREVCIT.SelectKey(bank.GetValue("CTYCOD").Trim());
  payeeBankNumber_ = bank.GetValue("BNKNBR");
  lvBankName.SetVisible(false);
}

void TPaymentFrm::btnBrdNbrHelpClick() {
  QLPropertyVector branches;
  try {
    // A false result means the dialog was left without a choice. Otherwise the first branch chosen
    // is used.
    if (!SelectBankBranch(cbxBNKTYP.Key(), cbxPTOREVPRV.Key(), cbxPTOREVCIT.Key(), edREVBNK.Text(), branches))
      return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  edBRDNBR.SetText(branches[0].GetValue("BRDNBR"));
  // A number that passes its field check is looked up at once, filling the bank name, province and
  // city.
  if (edBRDNBR.CheckSelf()) edBRDNBRExit();
}

void TPaymentFrm::QueryBankNumbers(bool dropDown) {
  try {
    if (!QueryBankParams(cbxBNKTYP.Key(), cbxPTOREVPRV.Value(), cbxPTOREVCIT.Value(), cbxBNKPRM)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  // When asked to drop down, the first entry is selected if none is selected yet.
  if (dropDown && cbxBNKPRM.ItemIndex() < 0 && cbxBNKPRM.Count() > 0) cbxBNKPRM.SetItemIndex(0);
}

// ---------------------------------------------------------------------------
// Dialogs

void TPaymentFrm::btnPayAccHelpClick() {
  QLPropertyVector accounts;
  QLProperty filter;
  // Both account dialogs are filtered by the use code of the current pay type.
  filter["USECOD"] = PaymentUseCode(PayType());
  try {
    if (!SelectAccount(filter, false, accounts)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  edPTOBNKIAC.SetText(accounts[0].GetValue("BACNBR"));
  // The payer is set to just the chosen number and sequence, and the bank type is cleared. This
  // makes the look-up query again rather than return early, and send this sequence.
  payment_.Payer.clear();
  payment_.Payer["BACNBR"] = accounts[0].GetValue("BACNBR");
  payment_.Payer["ACTSEQ"] = accounts[0].GetValue("ACTSEQ");
  payerBankType_.clear();
  QueryPayerAccount();
}

void TPaymentFrm::btnRevAccHelpClick() {
  QLPropertyVector accounts;
  QLProperty filter;
  filter["USECOD"] = PaymentUseCode(PayType());
  try {
    if (!SelectAccount(filter, true, accounts)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  // One of the company's own accounts as the payee, in the saved payee's keys.
  const QLProperty& a = accounts[0];
  QLProperty payee;
  payee["OTHACC"] = a.GetValue("BACNBR");
  payee["OTHNAM"] = a.GetValue("ACTNAM");
  // The opening bank is preferred, with the bank name used when it is empty. The bank type
  // likewise prefers BLGBNK.
  payee["OTHBNK"] = a.GetValue("OPNBNK").empty() ? a.GetValue("BNKNAM") : a.GetValue("OPNBNK");
  payee["BNKTYP"] = a.GetValue("BLGBNK").empty() ? a.GetValue("BNKTYP") : a.GetValue("BLGBNK");
  payee["OTHPVC"] = a.GetValue("PVCCOD");
  payee["OTHCTY"] = a.GetValue("CTYCOD");
  payee["BRDNBR"] = a.GetValue("BRDNBR");
  payee["COPFLG"] = "1";
  payee["ACTSEQ"] = a.GetValue("ACTSEQ");
  FillPayee(payee);
}

void TPaymentFrm::btnInnerActHelpClick() {
  QLPropertyVector accounts;
  QLProperty filter;
  filter["USECOD"] = PaymentUseCode(PayType());
  try {
    if (!SelectInnerAccount(filter, false, accounts)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  // Only the number is set; no look-up is run here.
  edInnerAccount.SetText(accounts[0].GetValue("ACTNBR"));
}

void TPaymentFrm::btnViewClick() {
  // There is nothing to view before a payer account is known.
  if (payment_.Payer.GetValue("BACNBR").empty()) return;
  if (!IsWindowClassRegistered("TViewTransactions")) return;
  std::unique_ptr<TWindowModel> view = CreateWindowOfClass("TViewTransactions", payment_.Payer.GetValue("BACNBR"));
  // The window is shown modally only when it is a template window. The pointer destroys it on
  // return either way.
  if (auto* window = dynamic_cast<TBaseTemplateFrm*>(view.get())) window->ShowModal();
}

void TPaymentFrm::btnHelpClick() {
  QLProperty values;
  values["PAYTYPE"] = cbxPayMod.Text();
  THtmlPageFrm page(Caption(), FillFormatFile("_PaymentExplanation.html", values));
  page.ShowModal();
}

// ---------------------------------------------------------------------------
// Capital plan

void TPaymentFrm::btnPlnHelpClick() {
  // The plan is asked for the payer account's client, or for the session's company client when the
  // account gives none.
  QLString customer = payment_.Payer.GetValue("CLTNBR");
  if (customer.empty()) customer = GetSessionValue("CorpInfo.CltNbr");
  QLProperty planItems;
  try {
    PublicMethod().QueryCapital(customer, planItems);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  std::vector<TComboItem> items;
  // Each code and name pair of the plan becomes one item of the combo.
  for (const auto& [code, name] : planItems) items.push_back(TComboItem{code, name, QLProperty()});
  cbxRATCOD.SetItems(std::move(items));
  cbxRATCOD.SetVisible(true);
}

void TPaymentFrm::cbxRATCODChange() {
  // Choices made while the record is being filled, while no item is selected, or while PlanCombo
  // is set do not change the plan.
  if (payment_.PlanCombo || filling_ || cbxRATCOD.ItemIndex() < 0) return;
  payment_.ChoosePlanItem(cbxRATCOD.Key(), cbxRATCOD.Value());
  edRATCOD.SetText(payment_.PlanText());
  cbxRATCOD.SetVisible(false);
}

void TPaymentFrm::btnPlnClearClick() {
  // Clearing empties both the payment's plan and the field that shows it.
  payment_.Plan.clear();
  edRATCOD.SetText(QLString());
}
