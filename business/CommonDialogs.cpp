/*
 * Thin wrappers over the common module's dialogs. Each public function assembles an in-packet from
 * one-record sections using WithRecord and Record. Select sends the command through CallCommon and
 * copies back a single result section. Any non-zero answer from CallCommon is read as no
 * selection. ShowCommonError falls back to a window-system message box when the module cannot be
 * called.
 */
#include "business/CommonDialogs.h"

#include "comm/CommonModule.h"
#include "comm/ResourceText.h"
#include "core/TException.h"
#include "platform/WindowSystem.h"

namespace {

// The packet is taken by value and returned, so a chain of calls with std::move passes one packet
// along, adding a record at index 0 of `section` each time.
QLIniPlus WithRecord(QLIniPlus packet, const char* section, const QLProperty& record) {
  packet.SetRecord(section, record, 0);
  return packet;
}

QLProperty Record(const char* key, const QLString& value) {
  QLProperty record;
  record[key] = value;
  return record;
}

// Calls the dialog and takes `resultSection` into `out` (cleared first).
bool Select(int command, QLIniPlus request, const char* resultSection, QLPropertyVector& out) {
  // Clearing first means a cancelled or failed call leaves an empty list rather than stale
  // records.
  out.clear();
  QLIniPlus reply;
  if (CallCommon(command, request, reply) != 0) return false;
  out = reply.GetSection(resultSection);
  // A reply that lacks the result section, or holds it empty, also yields false.
  return !out.empty();
}

}  // namespace

bool SelectAccount(const QLProperty& filter, bool readOnly, QLPropertyVector& accounts) {
  QLIniPlus request = WithRecord(QLIniPlus(), "INITPARA", filter);
  request = WithRecord(std::move(request), "READONLY", Record("READONLY", readOnly ? "Y" : "N"));
  return Select(kCommonSelectAccount, std::move(request), "ACCINF", accounts);
}

bool SelectClient(const QLString& queryType, const QLProperty& filter, QLPropertyVector& clients) {
  // QRYTYP is written before INITPARA; an empty query type still sends the QRYTYP record, with
  // empty text.
  QLIniPlus request = WithRecord(QLIniPlus(), "QRYTYP", Record("QRYTYP", queryType));
  request = WithRecord(std::move(request), "INITPARA", filter);
  return Select(kCommonSelectClient, std::move(request), "CLTINF", clients);
}

bool SelectBankParam(const QLProperty& filter, QLPropertyVector& params) {
  return Select(kCommonSelectBankParam, WithRecord(QLIniPlus(), "INITPARA", filter), "BNKPAR", params);
}

bool SelectBankBranch(const QLString& bankType, const QLString& province, const QLString& city,
                      const QLString& wholeName, QLPropertyVector& branches) {
  QLProperty filter;
  filter["BNKTYP"] = bankType;
  filter["C_PROVIN"] = province;
  filter["C_CTYCOD"] = city;
  filter["WHLNAM"] = wholeName;
  return Select(kCommonSelectBankBranch, WithRecord(QLIniPlus(), "INITPARA", filter), "SELPRO", branches);
}

bool SelectInnerAccount(const QLProperty& filter, bool readOnly, QLPropertyVector& accounts) {
  QLIniPlus request = WithRecord(QLIniPlus(), "INITPARA", filter);
  request = WithRecord(std::move(request), "READONLY", Record("READONLY", readOnly ? "Y" : "N"));
  return Select(kCommonSelectInnerAccount, std::move(request), "INNERACC", accounts);
}

bool AccountByNumber(const QLString& account, const QLString& useCode, QLPropertyVector& accounts) {
  QLProperty filter;
  filter["ACTNBR"] = account;
  filter["USECOD"] = useCode;
  return Select(kCommonAccountByNumber, WithRecord(QLIniPlus(), "INITPARA", filter), "ACCINF", accounts);
}

bool ChooseColumns(QLPropertyVector& columns) {
  QLIniPlus request;
  request.SetSection("COLUMNS", columns);
  QLPropertyVector chosen;
  // The answer goes into a separate vector, and Select clears only that one, so on false `columns`
  // keeps what the caller passed.
  if (!Select(kCommonChooseColumns, std::move(request), "COLUMNS", chosen)) return false;
  columns = std::move(chosen);
  return true;
}

bool CommonPrint(const QLPropertyVector& config, const QLString& title, const QLString& sectionId) {
  QLIniPlus request;
  request.SetSection("CONFIG", config);
  request.SetRecord("TITLE", Record("TITLE", title), 0);
  request.SetRecord("SECID", Record("SECID", sectionId), 0);
  QLIniPlus reply;
  // The reply is discarded; only the return code of CallCommon decides the result.
  return CallCommon(kCommonPrint, request, reply) == 0;
}

void ShowCommonError(const QLString& errorType, const QLString& message) {
  QLProperty para;
  para["ERRTYP"] = errorType;
  para["ERRMSG"] = message;
  QLIniPlus request = WithRecord(QLIniPlus(), "INITPARA", para);
  QLIniPlus reply;
  if (CallCommon(kCommonShowError, request, reply) == 0) return;
  // If the text look-up raises, the caption stays the bare code.
  QLString caption = "BLCMN01";
  try {
    caption = GetMessageText("BLCMN01");
  } catch (const TException&) {
  }
  WindowSystem().MessageBox(message, caption, MB_OK | MB_ICONERROR);
}
