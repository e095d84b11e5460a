// What the centralised payment window asks of the server and the rules:
// the customer and its inner accounts, saved payees and banks, the capital
// plan item, the files, the checks and the submission.
#include <fstream>
#include <iterator>

#include "business/AccountServices.h"
#include "business/CodeNames.h"
#include "business/CommonDialogs.h"
#include "business/PublicMethod.h"
#include "business/TQryCptPlnFrm.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/TException.h"
#include "fileio/FileDialog.h"
#include "format/AmountFormat.h"
#include "format/DateFormat.h"
#include "payment/CenPayRules.h"
#include "payment/PayeeFields.h"
#include "payment/PaymentSubmission.h"
#include "payment/TCenPayOprFrm.h"
#include "session/Session.h"

// ---------------------------------------------------------------------------
// Customer and inner account

void TCenPayOprFrm::edCLTNBRExit() {
  // The customer number is compared trimmed and upper-cased, so leaving the field with " ab12 "
  // after "AB12" was checked returns here and keeps the name, plan and rate fields.
  const QLString customer = edCLTNBR.Text().Trim().UpperCase();
  if (customer == customerChecked_) return;
  // The name and the checked customer are cleared before the lookup, so a failed lookup leaves no
  // stale name and the same number is looked up again on the next exit.
  lblCLTNAM.SetCaption(QLString());
  customerChecked_.clear();
  // The plan item and the inner account belong to the customer before.
  payment_.Plan.clear();
  edRATCOD.SetText(QLString());
  edPLNNBR.SetText(QLString());
  // An emptied field ends with everything cleared and makes no server call.
  if (customer.empty()) return;
  try {
    lblCLTNAM.SetCaption(PublicMethod().GetCltBnm(customer));
    // Set only after GetCltBnm returns without throwing.
    customerChecked_ = customer;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TCenPayOprFrm::edInnerAccountExit() {
  const QLString account = edInnerAccount.Text().Trim();
  // The hint is cleared first, so an account that fails a check shows no earlier account's name.
  edInnerAccount.SetHint(QLString());
  // A hidden field is skipped even when it holds text.
  if (account.empty() || !edInnerAccount.Visible()) return;
  try {
    const QLProperty inner = PublicMethod().GetInnerAccInfo(account, kCentralUseCode);
    const QLString owner = inner.GetValue("CLTNBR").Trim();
    const QLString customer = edCLTNBR.Text().Trim().UpperCase();
    // The owner check runs only when both the account's owner and the typed customer are known;
    // the owner is appended to the message after ";".
    if (!owner.empty() && !customer.empty() && owner != customer) {
      FocusControl(edInnerAccount);
      ShowErrorText("APCEN01  ;" + owner);
      return;
    }
    const QLString status = inner.GetValue("STSCOD").Trim();
    // An empty status passes; any other status than "A" is refused and focus returns to the field.
    if (!status.empty() && status != "A") {
      FocusControl(edInnerAccount);
      ShowErrorText("APCEN02");
      return;
    }
    edInnerAccount.SetHint(inner.GetValue("ACTNAM"));
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TCenPayOprFrm::btnCltHelpClick() {
  try {
    // customerChecked_ is set to the chosen number, so edCLTNBRExit, run on the same text, returns
    // early and keeps the name ClientHelp filled in.
    if (ClientHelp(kCentralUseCode, edCLTNBR, lblCLTNAM)) customerChecked_ = edCLTNBR.Text().Trim().UpperCase();
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}

void TCenPayOprFrm::btnInnerActHelpClick() {
  QLPropertyVector accounts;
  QLProperty filter;
  filter["USECOD"] = kCentralUseCode;
  // The filter carries the current customer, which may be empty.
  filter["CLTNBR"] = edCLTNBR.Text().Trim().UpperCase();
  try {
    if (!SelectInnerAccount(filter, false, accounts) || accounts.empty()) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  // Only the first returned account is used.
  edInnerAccount.SetText(accounts[0].GetValue("ACTNBR"));
  // Running the exit handler gives a picked account the same owner and status checks and the same
  // name hint as a typed one.
  edInnerAccountExit();
}

// ---------------------------------------------------------------------------
// Payee

void TCenPayOprFrm::edPTOREVACCExit() {
  // filling_ is true only while a saved payee is written into the payee fields, so a call made
  // meanwhile does nothing.
  if (filling_) return;
  const QLString account = edPTOREVACC.Text().Trim();
  if (account.empty()) return;
  try {
    // The payees the customer paid for has saved.
    QLProperty query;
    query["OTHACC"] = account;
    query["OTHCLT"] = edCLTNBR.Text().Trim().UpperCase();
    const QLPropertyVector payees = SavedPayees(query);
    // One saved payee is filled in at once and its ACTSEQ kept for BuildRecord; several are listed
    // in lvThirdPart for a choice; none changes nothing.
    if (payees.size() == 1) {
      filling_ = true;
      TPayeeFields{edPTOREVACC, edPTOREVNAM, edREVBNK, cbxBNKTYP, cbxPTOREVPRV, cbxPTOREVCIT, edPTOREVEML, edPTOREVMOB}
          .Fill(payees[0]);
      payment_.PayeeSequence = payees[0].GetValue("ACTSEQ");
      filling_ = false;
    } else if (payees.size() > 1) {
      lvThirdPart.SetRows(payees);
      lvThirdPart.SetVisible(true);
    }
  } catch (const TException& e) {
    // Reset here too, so a throw inside Fill does not leave later exits disabled.
    filling_ = false;
    ShowErrorText(e.Message);
  }
}

void TCenPayOprFrm::lvThirdPartDblClick() {
  const int row = lvThirdPart.ItemIndex();
  if (row < 0) return;
  const QLProperty payee = lvThirdPart.Row(row);
  filling_ = true;
  // Same filling as the single-match path, with filling_ set around it.
  TPayeeFields{edPTOREVACC, edPTOREVNAM, edREVBNK, cbxBNKTYP, cbxPTOREVPRV, cbxPTOREVCIT, edPTOREVEML, edPTOREVMOB}
      .Fill(payee);
  payment_.PayeeSequence = payee.GetValue("ACTSEQ");
  filling_ = false;
  lvThirdPart.SetVisible(false);
}

void TCenPayOprFrm::btnSearchRevBnkClick() {
  QLPropertyVector banks;
  // The city key is passed only when a city is selected, otherwise an empty string; a non-empty
  // result is an error text.
  const QLString failure =
      FindPayeeBanks(edREVBNK.Text(), cbxPTOREVCIT.ItemIndex() >= 0 ? cbxPTOREVCIT.Key() : QLString(), banks);
  if (!failure.empty()) {
    // The list is hidden on failure so it shows no banks from an earlier search.
    lvBankName.SetVisible(false);
    ShowErrorText(failure);
    return;
  }
  lvBankName.SetRows(banks);
  lvBankName.SetVisible(true);
}

void TCenPayOprFrm::lvBankNameDblClick() {
  const int row = lvBankName.ItemIndex();
  if (row < 0) return;
  const QLProperty bank = lvBankName.Row(row);
  edREVBNK.SetText(bank.GetValue("WHLNAM"));
  // The city is selected only when the bank's province key was found in cbxPTOREVPRV.
  if (cbxPTOREVPRV.SelectKey(bank.GetValue("PVCCOD").Trim())) cbxPTOREVCIT.SelectKey(bank.GetValue("CTYCOD").Trim());
  lvBankName.SetVisible(false);
}

void TCenPayOprFrm::cbxPTOREVPRVChange() {
  // No province selected gives an empty key and an emptied city box; otherwise the cities of that
  // province are loaded.
  const QLString province = cbxPTOREVPRV.ItemIndex() >= 0 ? cbxPTOREVPRV.Key() : QLString();
  if (province.empty()) {
    cbxPTOREVCIT.Clear();
    return;
  }
  FillCityBox(cbxPTOREVCIT, province);
}

// ---------------------------------------------------------------------------
// Capital plan and budget

void TCenPayOprFrm::btnPlnHelpClick() {
  const QLString customer = edCLTNBR.Text().Trim().UpperCase();
  if (customer.empty()) {
    FocusControl(edCLTNBR);
    // A plan item needs a customer; the message carries the field's caption.
    ShowErrorText("BLBTP01  ;" + edCLTNBR.Caption());
    return;
  }
  QLProperty chosen;
  try {
    // A false result means nothing was chosen and the fields stay as they are.
    if (!PublicMethod().ShowCapitalForm(customer, chosen)) return;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  payment_.ChoosePlanItem(chosen.GetValue("ITMNBR"), chosen.GetValue("ITMNAM"));
  // PLNNBR is kept in payment_.Plan, so BuildRecord copies it into the record with the other plan
  // keys.
  payment_.Plan["PLNNBR"] = chosen.GetValue("PLNNBR");
  edRATCOD.SetText(payment_.PlanText());
  edPLNNBR.SetText(chosen.GetValue("PLNNBR"));
  // Each amount is replaced only when the chosen item gives one; otherwise the earlier value
  // stays.
  if (!chosen.GetValue("PLNAMT").empty()) medAMTEX1.SetText(chosen.GetValue("PLNAMT"));
  if (!chosen.GetValue("PAYAMT").empty()) medAMTEX2.SetText(chosen.GetValue("PAYAMT"));
  BudgetChange();
}

void TCenPayOprFrm::btnPlnClearClick() {
  // Both amounts are cleared with the plan, so BudgetChange leaves medREMAIN empty.
  payment_.Plan.clear();
  edRATCOD.SetText(QLString());
  edPLNNBR.SetText(QLString());
  medAMTEX1.SetText(QLString());
  medAMTEX2.SetText(QLString());
  BudgetChange();
}

void TCenPayOprFrm::btnQryPlnClick() {
  // A query for the current customer and the accounting date; it returns nothing to this window.
  TQryCptPlnFrm query(edCLTNBR.Text().Trim().UpperCase(), AccountingDate());
  query.ShowModal();
}

void TCenPayOprFrm::BudgetChange() {
  const QLString amount = medPTOTRSAMT.Text().Trim();
  // medAMTEX3 mirrors the payment amount in formatted form; an empty amount stays empty.
  medAMTEX3.SetText(amount.empty() ? amount : CurrencyToStrF(StrFToCurrency(amount)));
  ShowRemainingBudget();
}

void TCenPayOprFrm::ShowRemainingBudget() {
  // What the budget leaves after what was paid and this payment; exact in
  // cents, nothing shown until a budget is given.
  const QLString budget = medAMTEX1.Text().Trim();
  if (budget.empty()) {
    medREMAIN.SetText(QLString());
    return;
  }
  const QLString left = RemainingBudget(StrFToCurrency(budget), StrFToCurrency(medAMTEX2.Text()),
                                        StrFToCurrency(medPTOTRSAMT.Text()));
  // An empty result from RemainingBudget is shown as empty instead of being formatted.
  medREMAIN.SetText(left.empty() ? left : CurrencyToStrF(left));
}

// ---------------------------------------------------------------------------
// Attachments

void TCenPayOprFrm::AddAttachment(const QLString& path) {
  const std::string text(path);
  // The display name is the text after the last '/' or '\'; "C:\docs\a.pdf" gives "a.pdf", and a
  // path with neither separator is used whole.
  const size_t slash = text.find_last_of("/\\");
  QLProperty row;
  row["ATHNAM"] = slash == std::string::npos ? path : QLString(text.substr(slash + 1));
  row["FILPTH"] = path;
  // A path already listed is not added again.
  for (int i = 0; i < lvAttach.RowCount(); ++i)
    if (lvAttach.Row(i).GetValue("FILPTH") == path) return;
  lvAttach.AddRow(row);
}

void TCenPayOprFrm::btnAddAttachClick() {
  QLString path;
  if (!OpenFileDlg(Handle(), false, kAnyFileFilter, path)) return;
  AddAttachment(path);
}

void TCenPayOprFrm::btnDelAttachClick() {
  const int row = lvAttach.ItemIndex();
  if (row < 0) return;
  // The cached upload is forgotten, so the same file added again is uploaded again.
  uploaded_.erase(lvAttach.Row(row).GetValue("FILPTH"));
  lvAttach.DeleteRow(row);
}

// uploaded_ maps each path to the number the server gave it, so a submission repeated after a
// failure does not upload a file twice; numbers come in list order.
QLStringVector TCenPayOprFrm::UploadAttachments() {
  QLStringVector numbers;
  for (int i = 0; i < lvAttach.RowCount(); ++i) {
    const QLString path = lvAttach.Row(i).GetValue("FILPTH");
    auto known = uploaded_.find(path);
    if (known == uploaded_.end()) {
      std::ifstream in(std::string(path), std::ios::binary);
      // A file that cannot be opened throws and ends the whole upload; files uploaded before it
      // stay cached.
      if (!in) throw TException("BLFMU01");
      // The whole file is read in binary mode into memory.
      const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      known = uploaded_.emplace(path, ModuleQLCom().UploadAttachFile(lvAttach.Row(i).GetValue("ATHNAM"), content)).first;
    }
    numbers.push_back(known->second);
  }
  return numbers;
}

// ---------------------------------------------------------------------------
// Checks and submission

QLProperty TCenPayOprFrm::BuildRecord() const {
  QLProperty record;
  // The binding fills the record from the controls first; the lines after it override what they
  // set.
  binding_.Build(record);
  // Normalised the same way as in edCLTNBRExit.
  record["CLTNBR"] = record.GetValue("CLTNBR").Trim().UpperCase();
  // RCTSEQ is present only when a saved payee was chosen.
  if (!payment_.PayeeSequence.empty()) record["RCTSEQ"] = payment_.PayeeSequence;
  // Plan keys overwrite any bound values of the same keys.
  for (const auto& [key, value] : payment_.Plan) record[key] = value;
  // Runs last, so it sees the finished record.
  CompleteCentralRecord(record, MessageWords("APCEN04"));
  return record;
}

void TCenPayOprFrm::CheckPayment() {
  // Both usage boxes are checked against kUsageMaxLength; the first one too long gets focus and
  // its error is thrown to btnAddClick.
  for (TQLComboBox* box : {&cbxUsage, &cbxEXTTX1}) {
    const QLString error = LengthError(box->Text().Trim(), kUsageMaxLength, box->Caption());
    if (!error.empty()) {
      FocusControl(*box);
      throw TException(error);
    }
  }
  // A payee bank typed without its bank type cannot be routed.
  if (!edREVBNK.Text().Trim().empty() && cbxBNKTYP.ItemIndex() < 0) {
    FocusControl(cbxBNKTYP);
    throw TException("APPBO46");
  }
  TPaymentDates dates;
  // The inner account counts only when its field is visible and filled.
  dates.InnerAccountGiven = edInnerAccount.Visible() && !edInnerAccount.Text().Trim().empty();
  dates.ValueDate = edtIntDat.Text();
  dates.ExpectedDate = dtEPTDAT.Text();
  dates.ExpectedTime = dtEPTTIM.Text();
  dates.AccountingDate = AccountingDate();
  const QLString error = CheckCentralDates(dates);
  if (!error.empty()) {
    // APPUB99 sends focus to the expected date; any other date error goes to the value date.
    FocusControl(error == "APPUB99" ? dtEPTDAT : edtIntDat);
    throw TException(error);
  }
}

void TCenPayOprFrm::btnAddClick() {
  try {
    // Field checks run before the payment checks; the first error is shown and nothing is sent.
    CheckFields(pnlEntry);
    CheckPayment();
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return;
  }
  // The entry is cleared only after a successful submission; on failure the typed values stay for
  // correction.
  if (Submit(BuildRecord())) ClearForNext(false);
}

bool TCenPayOprFrm::Submit(QLProperty record) {
  try {
    // Files are uploaded before the packet is built so their numbers go with it; an upload failure
    // is shown and nothing is sent.
    const QLStringVector files = UploadAttachments();
    const std::optional<TPaymentAnswer> answer = SendConfirming(
        submission_, "APCENOPR", record, [&](const QLProperty& r) { return CentralPacket(r, files); },
        [this](const QLString& warning) {
          // A server warning is put to the operator as a yes/no question; the returned bool tells
          // SendConfirming whether YES was clicked.
          return WindowSystem().MessageBox(MessageWords(warning), Caption(), MB_YESNO | MB_ICONQUESTION) == IDYES;
        });
    // An empty answer returns false without a message.
    if (!answer) return false;
    if (!answer->Stored()) {
      ShowErrorText(answer->ErrorText());
      return false;
    }
    ShowInfoText("APPUB38  ;" + answer->BusNbr);
    // The inner account is registered only after the payment is stored and only when INNACC is
    // filled.
    if (!record.GetValue("INNACC").Trim().empty()) RegisterInnerAccount(record, answer->BusNbr);
    return true;
  } catch (const TException& e) {
    ShowErrorText(e.Message);
    return false;
  }
}

void TCenPayOprFrm::RegisterInnerAccount(const QLProperty& record, const QLString& busnbr) {
  // A copy of the record with the new business number added.
  QLProperty update = record;
  update["BUSNBR"] = busnbr;
  // The payment stands whatever becomes of the registration: a failure is
  // shown, the entry goes on.
  try {
    ModuleQLCom().CommString("APCENUPD", PaymentPacket(update, kCentralUseCode), kQLComExchangeMode);
  } catch (const TException& e) {
    ShowErrorText(e.Message);
  }
}
