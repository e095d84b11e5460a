/*
 * Gathers what the payment business windows show about a business. QueryBusinessList fetches the
 * pending records together with their attachments, grouped by business number, and
 * AddBusinessDisplayNames adds name columns beside the codes. The detail page and the workflow,
 * customs and direct-link history queries each use one business number and name the codes in what
 * they return. The remaining helpers tie this data to the window's controls: captions from system
 * parameters, a chooser that fills an edit field, and saving an attachment to a file.
 */
#include "payment/BusinessPages.h"

#include "business/AccountServices.h"
#include "business/CodeNames.h"
#include "business/HtmlPage.h"
#include "business/SysParamSource.h"
#include "comm/PagedQuery.h"
#include "controls/ListView.h"
#include "controls/QLEdit.h"
#include "fileio/FileDialog.h"
#include "format/AmountFormat.h"

namespace {

// The code-to-name pairs of a listed business: code key, name key,
// system-parameter table (empty: the currency).
struct TDisplayName {
  const char* Code;
  const char* Name;
  const char* Table;
};
// Entries are translated in array order. OPRTYP appears twice, filling both C_OPRTYP and OPRTYPCNM
// from the same table. An empty table selects cnCurrency in AddBusinessDisplayNames.
constexpr TDisplayName kDisplayNames[] = {
    {"PAYTYP", "C_PAYTYP", "APPAYTYP"},  {"OPRTYP", "C_OPRTYP", "APOPRTY3"},  {"OPRTYP", "OPRTYPCNM", "APOPRTY3"},
    {"PAYSON", "PAYSONCNM", "APPAYSON"}, {"PAYBTM", "PAYBTMCNM", "APPAYSON"}, {"BNKTYP", "BNKTYPCNM", "APBNKTYP"},
    {"BNKCOD", "BNKCODCNM", "APBNKTYP"}, {"OPRMOD", "OPRMODCNM", "APOPRMOD"}, {"CCYNBR", "C_CCYNBR", ""},
    {"OPTSTU", "C_OPTSTU", "APOPTSTU"},  {"CTYFLG", "CTYFLGCNM", "APPAYMHL"}, {"TRASTY", "C_TRASTY", "APTRASTY"},
    {"CNRTAG", "C_CNRTAG", "DCCNRTAG"},  {"CHGFOR", "C_CHGFOR", "YDCCHGFR"}, {"ORNTTN", "C_ORNTTN", "APPAYSON"},
    {"GRDFLG", "C_GRDFLG", "APPAYSON"},  {"COPFLG", "C_COPFLG", "APCOPFLG"}, {"STACOD", "C_STACOD", "DCSTACOD"},
};

// Names `codeKey` into `nameKey` only for the records that have no name yet.
void NameWhereMissing(QLPropertyVector& records, const char* codeKey, const char* nameKey, const char* table) {
  // When every record already has a name, no translation is requested at all.
  bool missing = false;
  for (const QLProperty& record : records) missing = missing || record.GetValue(nameKey).empty();
  if (!missing) return;
  // A copy is translated so that names already present are kept. The copy is read back by
  // position.
  QLPropertyVector named = records;
  TranslateCodes(named, codeKey, nameKey, table, cnSysParam);
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].GetValue(nameKey).empty()) records[i][nameKey] = named[i].GetValue(nameKey);
}

}  // namespace

QLPropertyVector TBusinessList::AttachmentsOf(const QLString& business) const {
  QLPropertyVector out;
  // All attachments stored under the business number are returned as copies. A business without
  // attachments gives an empty vector.
  auto [from, to] = Attachments.equal_range(business);
  for (auto it = from; it != to; ++it) out.push_back(it->second);
  return out;
}

TBusinessList QueryBusinessList(const QLString& transaction, const QLIniPlus& request) {
  QLIniPlus reply;
  CommQueryAll(transaction, request, reply, "APCONTRSY");
  TBusinessList list;
  list.Records = reply.GetSection("APPAYINFZ");
  for (const QLProperty& attachment : reply.GetSection("APATHINFY"))
    list.Attachments.emplace(attachment.GetValue("BUSNBR"), attachment);
  return list;
}

void AddBusinessDisplayNames(QLPropertyVector& records) {
  for (const TDisplayName& name : kDisplayNames) {
    const bool currency = QLString(name.Table).empty();
    TranslateCodes(records, name.Code, name.Name, name.Table, currency ? cnCurrency : cnSysParam);
  }
}

QLString DetailFormatFileOf(const QLProperty& business, const QLString& suffix) {
  // A non-blank INNACC selects the inner-account format. For example, INNACC "  " with suffix "X"
  // gives "_PaymentFormatX.html".
  const QLString base = business.GetValue("INNACC").Trim().empty() ? "_PaymentFormat" : "_PaymentInnerAccFormat";
  return base + suffix + ".html";
}

QLString BusinessDetailPage(const QLString& formatFile, const QLProperty& business, int workflowSteps,
                            int attachments) {
  // A copy is made, so the caller's record is unchanged. The template also sees the formatted
  // amount and the two counts as decimal text.
  QLProperty values = business;
  values["TRSAMTSHOW"] = CurrencyToStrF(business.GetValue("TRSAMT"));
  values["WKFCNT"] = QLString::FromInt(workflowSteps);
  values["ATHCNT"] = QLString::FromInt(attachments);
  return FillFormatFile(formatFile, values);
}

QLPropertyVector QueryWorkflow(const QLString& business) {
  QLProperty request;
  request["KEYVAL"] = business;
  QLPropertyVector steps;
  CommQuerySection("SYWKFLST", "SYWKFLSTX", "SYWKFLSTZ", request, steps);
  TranslateCodes(steps, "OPRSTP", "C_OPRSTP", "APOPRSTP", cnSysParam);
  return steps;
}

QLPropertyVector QueryCustoms(const QLString& business) {
  QLProperty request;
  request["BUSNBR"] = business;
  QLPropertyVector declarations;
  CommQuerySection("APCDCQRY", "APCDCINFX", "APCDCINFY", request, declarations);
  // The empty table with cnCurrency names currency codes.
  TranslateCodes(declarations, "CDCCCY", "C_CDCCCY", QLString(), cnCurrency);
  return declarations;
}

QLPropertyVector QueryDirectLinkHistory(const QLString& business) {
  QLProperty request;
  request["BUSREF"] = business;
  QLPropertyVector changes;
  CommQuerySection("DCPAYCHG", "DCPAYCHGX", "DCPAYCHGZ", request, changes);
  // The names are filled only where the server left them empty. OLDCOD is named from the same
  // table as STACOD.
  NameWhereMissing(changes, "CHGTYP", "C_CHGTYP", "DCCHGTYP");
  NameWhereMissing(changes, "STACOD", "C_STACOD", "DCSTACOD");
  NameWhereMissing(changes, "OLDCOD", "C_OLDCOD", "DCSTACOD");
  return changes;
}

void NameRemarks(TQLEdit& remark1, TQLListView& list) {
  // ERPCM1 supplies both the edit caption and a column caption. A list column is renamed only when
  // its caption is non-empty and the column exists.
  const QLString first = ModuleSysParamSource().SysParamValue("APSHWNAM", "ERPCM1");
  if (!first.empty()) remark1.SetCaption(first);
  for (const char* key : {"ERPCM1", "ERPCM2", "ERPCM3"}) {
    const QLString caption = ModuleSysParamSource().SysParamValue("APSHWNAM", key);
    const int column = list.ColumnIndex(key);
    if (!caption.empty() && column >= 0) list.SetColumnCaption(column, caption);
  }
}

bool ChooseIntoField(bool (*select)(const QLProperty&, bool, QLPropertyVector&), const QLString& useCode,
                     const QLString& client, const char* key, TQLEdit& field) {
  QLProperty filter;
  filter["USECOD"] = useCode;
  // The client filter is added only when the trimmed client is non-blank.
  if (!client.Trim().empty()) filter["CLTNBR"] = client.Trim();
  QLPropertyVector chosen;
  // A cancelled choice or an empty result leaves the field unchanged. Otherwise only the first
  // chosen record is used.
  if (!select(filter, false, chosen) || chosen.empty()) return false;
  field.SetText(chosen[0].GetValue(key));
  return true;
}

bool SaveSelectedAttachment(QLHandle owner, const TQLListView& attachments) {
  const int row = attachments.ItemIndex();
  // Without a selection, ItemIndex is below 0 and nothing is saved.
  if (row < 0 || row >= attachments.RowCount()) return false;
  const QLProperty& attachment = attachments.Row(row);
  QLString fileName = attachment.GetValue("ATHNAM");
  // The dialog opens with the attachment's own name. Cancelling returns false without saving.
  if (!OpenFileDlg(owner, true, kAnyFileFilter, fileName)) return false;
  SaveAttachment(attachment.GetValue("ATHNBR"), fileName);
  return true;
}
