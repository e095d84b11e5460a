// PublicMethod: construction and the account, customer, calendar, plan and
// usage queries.
#include "business/PublicMethod.h"

#include "business/ResultDisplay.h"
#include "business/TCapitalSelFrm.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "controls/ComboBox.h"
#include "core/TException.h"
#include "format/AmountFormat.h"
#include "format/DateFormat.h"
#include "session/Session.h"

namespace {

// Every request of the module passes this exchange mode.
constexpr int kExchangeMode = 6;

// An account of more than 8 characters is a full number; shorter ones are
// the short numbers the operators use.
constexpr int kShortNumberLength = 8;

// An amount with thousands separators; what is not an amount stays as sent.
QLString DisplayAmount(const QLString& amount) {
  if (amount.Trim().empty()) return amount;  // no balance is not a balance of 0.00
  // An empty result means the text is not an amount, and the raw text is shown instead.
  const QLString shown = CurrencyToStrF(amount.Trim());
  return shown.empty() ? amount : shown;
}

// Record 0 of `section`, or an empty record.
QLProperty FirstRecord(const QLIniPlus& reply, const QLString& section) {
  // The record starts empty; callers that need a record check HasRecords themselves.
  QLProperty record;
  reply.GetRecord(section, 0, record);
  return record;
}

bool HasRecords(const QLIniPlus& reply, const QLString& section) { return reply.GetRecordCount(section) > 0; }

}  // namespace

PublicMethod::PublicMethod() = default;

PublicMethod::PublicMethod(const TQLCom* com, TSysParamSource* params, TResultDisplay* display)
    : com_(com), params_(params), display_(display) {}

// A null pointer falls back to the module's object, looked up at each call rather than stored.
const TQLCom& PublicMethod::Com() const { return com_ != nullptr ? *com_ : ModuleQLCom(); }

TSysParamSource& PublicMethod::Params() const { return params_ != nullptr ? *params_ : ModuleSysParamSource(); }

TResultDisplay& PublicMethod::Display() const { return display_ != nullptr ? *display_ : ResultDisplay(); }

QLIniPlus PublicMethod::Send(const QLString& transaction, const QLIniPlus& request) const {
  // Every request of this class goes through here with the same exchange mode.
  return Com().CommString(transaction, request, kExchangeMode);
}

QLString PublicMethod::GetAccInfo(const QLString& account, QLProperty& record) {
  QLIniPlus request;
  // A 12-character account goes as BACNBR; one of exactly 8 characters still counts as a short
  // number, ACTMNO.
  request.SetValue("ACQRYACTX", account.Length() > kShortNumberLength ? "BACNBR" : "ACTMNO", account);
  const QLIniPlus reply = Send("ACQRYACT", request);
  // The exception comes before `record` is assigned, so the caller's record stays as it was.
  if (!HasRecords(reply, "ACACTINFY")) throw TException("APPUB11");
  record = FirstRecord(reply, "ACACTINFY");
  return record.GetValue("ACTNAM") + " (" + GetMessageText("APPUB06") +
         Params().CurrencySign(record.GetValue("CCYNBR")) + DisplayAmount(record.GetValue("AVLBAL")) + ")";
}

QLString PublicMethod::GetACTNBR(const QLString& account, bool quiet) {
  QLIniPlus request;
  // The same length threshold as GetAccInfo, but the full number is sent under ACTNBR.
  request.SetValue("ACBAIQUYX", account.Length() > kShortNumberLength ? "ACTNBR" : "ACTMNO", account);
  request.SetValue("ACBAIQUYX", "CHKAUT", "0");
  const QLIniPlus reply = Send("ACBAIQUY", request);
  if (!HasRecords(reply, "ACBAIQUYZ")) {
    if (quiet) return QLString();
    throw TException("CIPUB02");
  }
  return reply.GetValue("ACBAIQUYZ", "ACTNBR");
}

QLProperty PublicMethod::GetOutAccProp(const QLString& account, const QLString& upper) {
  QLIniPlus request;
  request.SetValue("ACBACBYIX", "ACTNBR", account);
  // SUPBAC is sent only when an upper account is given.
  if (!upper.empty()) request.SetValue("ACBACBYIX", "SUPBAC", upper);
  // There is no record check here: a reply without the section gives an empty property set.
  return FirstRecord(Send("ACBACBYI", request), "ACBACBYIZ");
}

QLString PublicMethod::GetCurAccValue(const QLString& branch, const QLString& currency, const QLString& type) {
  QLIniPlus request;
  request.SetValue("APCURACCI", "BRNNBR", branch);
  request.SetValue("APCURACCI", "CCYNBR", currency);
  request.SetValue("APCURACCI", "ACCTYP", type);
  const QLIniPlus reply = Send("APCURACC", request);
  if (!HasRecords(reply, "APCURACCO")) throw TException("APPUB11");
  // The sign is looked up from the requested currency, not from the reply.
  return Params().CurrencySign(currency) + DisplayAmount(reply.GetValue("APCURACCO", "AVLBAL"));
}

QLProperty PublicMethod::GetInnerAccInfo(const QLString& account, const QLString& usage) {
  QLIniPlus request;
  request.SetValue("ACAMDQRYX", "ACTNBR", account);
  request.SetValue("SYCOMSRCX", "USECOD", usage);
  const QLIniPlus reply = Send("ACAMDQRY", request);
  QLProperty record = FirstRecord(reply, "ACAMDQRYZ");
  // A record is required to carry a name as well; a record with an empty ACTNAM raises like a
  // missing one.
  if (!HasRecords(reply, "ACAMDQRYZ") || record.GetValue("ACTNAM").empty()) throw TException("BLAPI06");
  return record;
}

QLString PublicMethod::GetCltBnm(const QLString& customer) {
  QLIniPlus request;
  request.SetValue("CICLTNBRY", "CLTNBR", customer);
  const QLIniPlus reply = Send("CICLTINF", request);
  if (!HasRecords(reply, "CICLTINFY")) throw TException("APPUB27");
  return reply.GetValue("CICLTINFY", "CLTBNM");
}

void PublicMethod::GetThirdPartyInfo(const QLString& account, QLProperty& record) {
  QLProperty query;
  query["OTHACC"] = account;
  // OTHQTY "B" asks for a lookup by the account in OTHACC.
  query["OTHQTY"] = "B";
  GetThirdPartyInfo(query, record);
}

void PublicMethod::GetThirdPartyInfo(const QLProperty& query, QLProperty& record) {
  QLPropertyVector records;
  GetThirdPartyInfo(query, records);
  // Only the first match is kept; no match gives an empty record.
  record = records.empty() ? QLProperty() : records.front();
}

void PublicMethod::GetThirdPartyInfo(const QLProperty& query, QLPropertyVector& records) {
  QLProperty payee = query;
  QLString usage = "AP14";
  // USECOD is taken out of the payee record so that it is sent only in SYCOMSRCX; without it
  // "AP14" is used.
  if (auto it = payee.find("USECOD"); it != payee.end()) {
    usage = it->second;
    payee.erase(it);
  }
  QLIniPlus request;
  request.SetRecord("CIOTHLSTX", payee, 0);
  request.SetValue("SYCOMSRCX", "USECOD", usage);
  // The whole section replaces `records`, so no match leaves an empty list.
  records = Send("CIOTHLS1", request).GetSection("CICLTOTHY");
}

QLString PublicMethod::GetAbstract(const QLString& code, const QLString& type, const QLString& branch) {
  QLIniPlus request;
  request.SetValue("SYTXTCODY", "TXTCOD", code);
  request.SetValue("SYTXTCODY", "TXTTYP", type);
  request.SetValue("SYTXTCODY", "TXTBRN", branch);
  return Send("SYTXTRTV", request).GetValue("SYTXTDTAY", "TXTDSP");
}

QLString PublicMethod::GetACTDATE(const QLString& date, const QLString& count, const QLString& kind,
                                  const QLString& branch) {
  QLIniPlus request;
  request.SetValue("SYCLDNXTX", "CLDDAT", date);
  request.SetValue("SYCLDNXTX", "CLDNXT", count);
  request.SetValue("SYCLDNXTX", "NXTTYP", kind);
  request.SetValue("SYCLDNXTX", "CLDTYP", "CUT");
  request.SetValue("SYCLDNXTX", "CCYNBR", "10");
  request.SetValue("SYCLDNXTX", "BRNNBR", branch);
  return Send("SYCLDNXT", request).GetValue("SYCLDDTAY", "CLDDAT");
}

void PublicMethod::SetPrintTime(const QLString& business, const QLString& ticket) {
  QLIniPlus request;
  request.SetRecord("APFRNPRTI", QLProperty{{"BUSNBR", business}, {"TKTTYP", ticket}}, 0);
  Send("APFRNPRT", request);
}

bool PublicMethod::IsApprovalFlowExist(const QLString& flow) {
  QLIniPlus request;
  request.SetRecord("SYWKFINQX", QLProperty{{"WKFNBR", flow}}, 0);
  // Existence is judged only by whether the reply has the section.
  return Send("SYWKFRTV", request).HasSection("SYWKFINFY");
}

void PublicMethod::QueryCapital(const QLString& customer, QLProperty& record) {
  QLIniPlus request;
  request.SetValue("PLCUIQRYI", "CLTNBR", customer);
  request.SetValue("PLCUIQRYI", "ITMDIR", "1");
  const QLIniPlus reply = Send("PLCUIQRY", request);
  // Cleared first so that no stale items remain; a repeated ITMNBR keeps the last name.
  record.clear();
  for (const QLProperty& item : reply.GetSection("PLPLNPARY")) record[item.GetValue("ITMNBR")] = item.GetValue("ITMNAM");
}

bool PublicMethod::ShowCapitalForm(const QLString& customer, QLProperty& record) {
  TCapitalSelFrm selection(customer, PlainDate(GetSessionValue("LoginInfo.AccDate")));
  if (selection.ShowModal() != IDOK) return false;
  const QLProperty& chosen = selection.Selected();
  // Every chosen key is copied first, then the RAT entries are added under their own names.
  for (const auto& [key, value] : chosen) record[key] = value;
  record["RATNBR"] = chosen.GetValue("PLNNBR");
  record["RATCOD"] = chosen.GetValue("ITMNBR");
  record["RATNAM"] = chosen.GetValue("ITMNAM");
  // With ITMNAM "Salary" and ITMNBR "03" this gives "Salary (03)".
  record["RATTXT"] = chosen.GetValue("ITMNAM") + " (" + chosen.GetValue("ITMNBR") + ")";
  return true;
}

void PublicMethod::GetCapitalPlans(QLPropertyVector& records, const QLString& customer, const QLString& planType,
                                   const QLString& templateType) {
  // When USEPLN is not set, no request is sent and the list is emptied.
  if (!IsFlagSet(Params().SysParamValue("PLCORTRO", "USEPLN"))) {
    records.clear();
    return;
  }
  QLIniPlus request;
  request.SetValue("PLPLNPARX", "PLNTYP", planType);
  request.SetValue("PLPLNPARX", "TMPTYP", templateType);
  // CLTNBR is sent only when a customer is given.
  if (!customer.empty()) request.SetValue("PLPLNPARX", "CLTNBR", customer);
  records = Send("PLINTQRY", request).GetSection("PLPLNPARY");
}

void PublicMethod::InitCapitalPlanCbx(QLStringVector& items, int& itemIndex, const QLString& value) {
  items.clear();
  itemIndex = -1;
  const QLString group = "APOTHPLN";
  for (const QLProperty& param : Params().SysParamAll(group)) {
    const QLString parent = param.GetValue("PamPamFat").Trim();
    // As with combo tables, only top-level codes are listed.
    if (!parent.empty() && parent != group) continue;
    const QLString code = param.GetValue("PamPamSub");
    // The index is taken before the push, so it is the new entry's position; a code that repeats
    // leaves the later position.
    if (code == value) itemIndex = static_cast<int>(items.size());
    items.push_back(code + "-" + QLString(param.GetValue("PamPamNam") + param.GetValue("PamPamExt")).Trim());
  }
}

void PublicMethod::InitCapitalPlanCbx(TQLComboBox& box, const QLString& value) {
  QLStringVector entries;
  int index = -1;
  InitCapitalPlanCbx(entries, index, value);
  std::vector<TComboItem> items;
  for (const QLString& entry : entries) {
    const size_t link = entry.find('-');
    // The split is at the first "-": "01-Plan A" gives key "01" and text "Plan A".
    items.push_back(TComboItem{entry.substr(0, link), entry.substr(link + 1), QLProperty()});
  }
  box.SetItems(std::move(items));
  // The index stays -1 when `value` is not a code of the group.
  box.SetItemIndex(index);
}

void PublicMethod::QueryUsage(TQLComboBox& box, const QLProperty& request) {
  QLIniPlus packet;
  packet.SetRecord("SYTXTCODY", request, 0);
  box.SetItemsFromRecords(Send("SYTXTLST", packet).GetSection("SYTXTDTAY"), "TXTCOD", "TXTDSP");
}

QLString PublicMethod::GetUsageValue(const TQLComboBox& box) {
  // A chosen list item gives its key; otherwise the typed text is read as "text=code".
  if (box.ItemIndex() >= 0) return box.Item(box.ItemIndex()).Key;
  return GetUsageValue(box.Text().Trim());
}

void PublicMethod::QueryUsage(QLStringVector& list, const QLProperty& request) {
  QLIniPlus packet;
  packet.SetRecord("SYTXTCODY", request, 0);
  const QLIniPlus reply = Send("SYTXTLST", packet);
  list.clear();
  for (const QLProperty& text : reply.GetSection("SYTXTDTAY"))
    list.push_back(text.GetValue("TXTDSP") + "=" + text.GetValue("TXTCOD"));
}

QLString PublicMethod::GetUsageValue(const QLString& entry) {
  // The last "=" is used, so "A=B=07" gives "07" even when the text holds "=".
  const size_t at = entry.rfind('=');
  return at == QLString::npos ? entry : QLString(entry.substr(at + 1));
}

// The name is read from system parameters; no request is sent.
QLString PublicMethod::GetBnkBnm(const QLString& bank) { return Params().SysParamValue("APBNKTYP", bank); }
