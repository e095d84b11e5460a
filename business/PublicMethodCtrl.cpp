// PublicMethod: the control-info exchanges and the rule operations.
#include "business/PublicMethod.h"
#include "business/SysParamSource.h"
#include "comm/ResourceText.h"
#include "comm/TQLCom.h"
#include "controls/ComboBox.h"
#include "core/TException.h"

namespace {

// Builds a request whose first record (index 0) in the given section holds the bank as BNKNBR and
// the operation as OPRTYP. QueryCtrlInfo and getYBTConfig both use it and differ only in the
// request code, the section and the reply sections they read.
QLIniPlus BankOperationRequest(const QLString& section, const QLString& bank, const QLString& operation) {
  QLIniPlus request;
  request.SetRecord(section, QLProperty{{"BNKNBR", bank}, {"OPRTYP", operation}}, 0);
  return request;
}

// The parts of a TABLE entry "TABLE:TYPE:COLUMNS".
QLString TablePart(const QLProperty& rule, size_t index) {
  const QLStringVector parts = SplitText(rule.GetValue("TABLE"), ":");
  // Splits TABLE on ":" and returns the trimmed part at the index, or an empty text when there are
  // too few parts. For example, "KPIBP:2:A-B" gives "2" at index 1, while "KPIBP" gives "" at
  // index 2.
  return index < parts.size() ? parts[index].Trim() : QLString();
}

// The detail's value of a governed field: EXTTXn rules govern the EXTDAn
// columns of a detail list.
QLString DetailValue(const QLProperty& detail, const QLString& field) {
  // A value stored under the field's own name wins. Otherwise a six-character EXTTX name reads the
  // EXTDA column with the same last character, so EXTTX3 reads EXTDA3. A longer name such as
  // EXTTX12 falls through to an empty text.
  if (detail.count(field) != 0) return detail.GetValue(field);
  if (field.size() == 6 && field.compare(0, 5, "EXTTX") == 0) return detail.GetValue("EXTDA" + field.substr(5));
  return QLString();
}

QLString Parameters(const QLString& code, const QLStringVector& parameters) {
  // Produces the code, two spaces and ";", then the parameters joined by " ;". For example,
  // "APAGN84" with {"3","L","622","Acct"} gives "APAGN84  ;3 ;L ;622 ;Acct". This is the text that
  // GetMessageText receives, the same shape ShowCnvNbr builds with "APPUB71  ;".
  QLString text = code + "  ;";
  for (size_t i = 0; i < parameters.size(); ++i) text += (i > 0 ? " ;" : "") + parameters[i];
  return text;
}

// The first broken rule of one detail, as a message text; "" when it passes.
QLString Violation(const QLProperty& detail, const QLString& row, const std::vector<TCtrlRule>& rules,
                   const QLProperty& captions) {
  // Rules are checked in their given order, and the first failure returns. A detail therefore
  // reports one message even when several fields fail. A field whose state is not visible skips
  // every check.
  for (const TCtrlRule& rule : rules) {
    const TCtrlState state = CtrlStateOf(rule.Field, rule.Entries, detail);
    if (!state.Visible) continue;
    // The caption comes from the caller's captions map first, then from the rule's state caption,
    // and last from the bare field name.
    QLString caption = captions.GetValue(rule.Field);
    if (caption.empty()) caption = state.Caption;
    if (caption.empty()) caption = rule.Field;
    const QLStringVector who{row, detail.GetValue("REVNAM"), detail.GetValue("REVACC"), caption};
    const QLString value = DetailValue(detail, rule.Field).Trim();
    // A blank value (after trimming) is a failure only when the field is required. Otherwise the
    // length and case checks are skipped for it.
    if (value.empty()) {
      if (state.Required) return Parameters("APAGN84", who);
      continue;
    }
    // A MaxLength of 0 means no upper bound, but MinLength is always checked. For example, with
    // min 2 and max 0, the value "A" fails with APAGN85 and the extra parameters "2" and "0".
    if (value.Length() < state.MinLength || (state.MaxLength > 0 && value.Length() > state.MaxLength)) {
      QLStringVector parameters = who;
      parameters.push_back(QLString::FromInt(state.MinLength));
      parameters.push_back(QLString::FromInt(state.MaxLength));
      return Parameters("APAGN85", parameters);
    }
    // Only 'U' and 'L' enforce a case; any other CharCase skips this check. The rule's trimmed
    // RELVAL is added as the last message parameter.
    if ((state.CharCase == 'U' && value != value.UpperCase()) ||
        (state.CharCase == 'L' && value != value.LowerCase())) {
      QLStringVector parameters = who;
      parameters.push_back(rule.Entries.GetValue("RELVAL").Trim());
      return Parameters("APAGN86", parameters);
    }
  }
  return QLString();
}

}  // namespace

void PublicMethod::QueryCtrlInfo(const QLString& bank, const QLString& operation, QLPropertyVector& items,
                                 QLPropertyVector& details) {
  // Both outputs are overwritten with the reply sections: items from APCTLINFZ and details from
  // APCTLDTLZ.
  const QLIniPlus reply = Send("APGETCTL", BankOperationRequest("APGETCTLX", bank, operation));
  items = reply.GetSection("APCTLINFZ");
  details = reply.GetSection("APCTLDTLZ");
}

void PublicMethod::getYBTConfig(const QLString& bank, const QLString& operation, QLPropertyVector& sums,
                                QLPropertyVector& details) {
  const QLIniPlus reply = Send("APGETYBT", BankOperationRequest("APGETYBTX", bank, operation));
  sums = reply.GetSection("DCSUMCTL");
  details = reply.GetSection("DCDTLCTL");
}

void PublicMethod::ShowBrdNbr(const QLProperty& bank, QLStringVector& list) {
  // When FRMCAL trims to "OU", the fixed group KPIBPBRD is queried. Otherwise the bank's BNKTYP
  // names the parameter group.
  const QLString group = bank.GetValue("FRMCAL").Trim() == "OU" ? QLString("KPIBPBRD") : bank.GetValue("BNKTYP");
  QLIniPlus request;
  request.SetRecord("SYPAMLSTX", QLProperty{{"PAMROT", group}}, 0);
  const QLIniPlus reply = Send("DCQRYCPM", request);
  // The list is cleared first, then gets one "PAMNAM=PAMSUB" entry per returned parameter.
  list.clear();
  for (const QLProperty& param : reply.GetSection("SYMNUDSPZ"))
    list.push_back(param.GetValue("PAMNAM") + "=" + param.GetValue("PAMSUB"));
}

void PublicMethod::ShowCnvNbr(const QLString& account, const QLString& bank, QLPropertyVector& records,
                              QLStringVector& list) {
  QLIniPlus request;
  request.SetRecord("APQRYCNVX", QLProperty{{"ACCNBR", account}, {"BNKTYP", bank}}, 0);
  const QLIniPlus reply = Send("APQRYCNV", request);
  records = reply.GetSection("APQRYCNVZ");
  // The list entries follow the same order as records: the APPUB71 message with ONELMT as its
  // parameter, then "=" and the CNVNBR.
  list.clear();
  for (const QLProperty& agreement : records)
    list.push_back(GetMessageText("APPUB71  ;" + agreement.GetValue("ONELMT")) + "=" + agreement.GetValue("CNVNBR"));
}

void PublicMethod::ParseCtrlInfo(const QLString& text, const QLString& separator, QLProperty& rule) {
  ::ParseCtrlInfo(text, separator, rule);
}

void PublicMethod::ParseBankCtrlInfo(const QLString& text, QLProperty& rule) {
  ::ParseCtrlInfo(text, ";", rule);
  // Parses with ";" and then copies BNKVAL into BNKTYP.
  rule["BNKTYP"] = rule.GetValue("BNKVAL");
  rule["VERSON"] = rule.GetValue("VERSON");
  const QLString branch = rule.GetValue("BRDNBR").Trim().UpperCase();
  const bool offersBranch = !branch.empty() && branch != "N";
  // RSVFL3 is "Y" only when the system flag ORNFLG is set and BRDNBR is neither blank nor "N". For
  // example, a BRDNBR of "n " upper-trims to "N" and gives "N". RSVFL2 follows GRDFLG alone.
  rule["RSVFL3"] = IsFlagSet(Params().SysParamValue("APPAYFLG", "ORNFLG")) && offersBranch ? "Y" : "N";
  rule["RSVFL2"] = IsFlagSet(Params().SysParamValue("APPAYFLG", "GRDFLG")) ? "Y" : "N";
}

QLString PublicMethod::getRealParamName(const QLProperty& rule, const QLString& defaultName) {
  // Uses the first TABLE part as the parameter name, or the given default when that part is absent
  // or blank.
  const QLString name = TablePart(rule, 0);
  return name.empty() ? defaultName : name;
}

QLString PublicMethod::getParamTransType(const QLProperty& rule) {
  const QLString type = TablePart(rule, 1);
  // A missing second TABLE part counts as type "1".
  return type.empty() ? QLString("1") : type;
}

QLStringVector PublicMethod::getParamFillCols(const QLProperty& rule) {
  QLStringVector columns;
  // Splits the third TABLE part on "-" and drops blank pieces, so "A- -B" gives {"A","B"}.
  for (const QLString& column : SplitText(TablePart(rule, 2), "-"))
    if (!column.Trim().empty()) columns.push_back(column.Trim());
  return columns;
}

QLString PublicMethod::getParamTransValue(const QLProperty& rule, const QLString& selected) {
  // Type "1" picks the key part (index 0); any other type picks the text part (index 1).
  return getTransValue(getParamTransType(rule) == "1" ? 0 : 1, selected);
}

QLString PublicMethod::getParamTransValue(const QLProperty& rule, const TQLComboBox& box) {
  return getTransValue(getParamTransType(rule) == "1" ? 0 : 1, box);
}

QLString PublicMethod::getTransValue(int index, const TQLComboBox& box) {
  // Index 0 gives the box's key and index 1 its value; any other index gives an empty text.
  if (index == 0) return box.Key();
  if (index == 1) return box.Value();
  return QLString();
}

QLString PublicMethod::getTransValue(int index, const QLString& selected) {
  // Splits at the first '-'. "01-Cash" gives "01" for index 0 and "Cash" for index 1. "01-A-B"
  // gives "A-B" for index 1. Without a '-', index 0 returns the whole text and index 1 returns "".
  const size_t at = selected.find('-');
  if (index == 0) return at == QLString::npos ? selected : QLString(selected.substr(0, at));
  if (index == 1) return at == QLString::npos ? QLString() : QLString(selected.substr(at + 1));
  return QLString();
}

TCtrlState PublicMethod::SetCtrlState(TCtrlStateTarget& window, const TCtrlRule& rule, const QLProperty& values) {
  const TCtrlState state = CtrlStateOf(rule.Field, rule.Entries, values);
  // Controls named by the rule's state take precedence over the window's own mapping of the field.
  const QLStringVector controls = state.Controls.empty() ? window.ControlsOfField(rule.Field) : state.Controls;
  // A control the window lacks is passed over: the same control info
  // serves windows that show only some of the fields.
  for (const QLString& control : controls) window.ApplyCtrlState(control, state);
  return state;
}

std::vector<TCtrlState> PublicMethod::SetCtrlState(TCtrlStateTarget& window, const std::vector<TCtrlRule>& rules,
                                                   const QLProperty& values) {
  std::vector<TCtrlState> states;
  // The states come back in the order of the rules, so states[i] belongs to rules[i].
  states.reserve(rules.size());
  for (const TCtrlRule& rule : rules) states.push_back(SetCtrlState(window, rule, values));
  return states;
}

TCtrlState PublicMethod::SetBRDNBRCtrlByParam(QLProperty& rule, const QLString& field) {
  // After trimming and uppercasing, "S" shows the field as optional, "Y" shows it and makes it
  // required, and anything else hides it. For example, " s" gives SHOW Y and REQUIRE N. The
  // caller's rule is changed in place before it is evaluated.
  const QLString flag = Params().SysParamValue("APBRDFLG", "BRDFLG").Trim().UpperCase();
  rule["SHOW"] = flag == "S" || flag == "Y" ? "Y" : "N";
  rule["REQUIRE"] = flag == "Y" ? "Y" : "N";
  return CtrlStateOf(field, rule);
}

void PublicMethod::checkDetailByCtrl(const QLString& busCodes, const QLPropertyVector& details,
                                     const QLPropertyVector& items, QLPropertyVector& out, const QLString& prefix,
                                     const QLProperty& captions) {
  static const char* const kCopied[] = {"BUSNBR", "REVACC", "REVNAM", "WAGMNY", "EACCTY", "OTHINF"};
  // The rules are built from the items alone, with an empty detail-control list.
  const std::vector<TCtrlRule> rules = CtrlRules(items, QLPropertyVector(), prefix, busCodes);
  out.clear();
  for (size_t i = 0; i < details.size(); ++i) {
    const QLProperty& detail = details[i];
    QLString row = detail.GetValue("SQRNBR").Trim();
    // A row without SQRNBR is numbered by its 1-based position, so the third detail becomes "3".
    if (row.empty()) row = QLString::FromInt(static_cast<long long>(i) + 1);
    QLProperty result;
    result["SQRNBR"] = row;
    for (const char* key : kCopied) result[key] = detail.GetValue(key);
    // EXTTX1 to EXTTX6 are filled through DetailValue, so an EXTDAn column stands in when EXTTXn
    // is absent.
    for (int n = 1; n <= 6; ++n) {
      const QLString key = "EXTTX" + QLString::FromInt(n);
      result[key] = DetailValue(detail, key);
    }
    const QLString violation = Violation(detail, row, rules, captions);
    result["STSCOD"] = violation.empty() ? "S" : "F";
    if (!violation.empty()) result["ERRTXT"] = GetMessageText(violation);
    out.push_back(std::move(result));
    // The failed row is appended before the throw. The out list then holds every passed row plus
    // the failed one, marked F with its ERRTXT, and later details go unchecked. The exception
    // carries the raw code-and-parameter text, not the message text.
    if (!violation.empty()) throw TException(violation);
  }
}

void PublicMethod::AddPropertyColumn(QLPropertyVector& records, const QLString& codeKey, const QLString& nameKey,
                                     const QLString& group) {
  for (QLProperty& record : records) {
    const QLString code = record.GetValue(codeKey).Trim();
    // A blank code gets an empty name. When a code has no name in the group, SysParamKey is tried.
    // If it yields a key, the code column is replaced by that key and the original code becomes
    // the name.
    QLString name = code.empty() ? QLString() : Params().SysParamValue(group, code);
    if (name.empty() && !code.empty()) {
      const QLString key = Params().SysParamKey(group, code);
      if (!key.empty()) {
        record[codeKey] = key;
        name = code;
      }
    }
    record[nameKey] = name;
  }
}

void PublicMethod::AddPropertyColumnFilter(QLPropertyVector& records, const QLString& codeKey,
                                           const QLString& nameKey, const QLString& group, const QLProperty& filter) {
  // Removes each record whose value differs exactly (untrimmed) from any filter entry; an empty
  // filter keeps all records. Names are then added only to the kept records.
  std::erase_if(records, [&](const QLProperty& record) {
    for (const auto& [key, value] : filter)
      if (record.GetValue(key) != value) return true;
    return false;
  });
  AddPropertyColumn(records, codeKey, nameKey, group);
}

void PublicMethod::ChangeTableColumnNames(QLStringVector& captions, const QLString& keyList,
                                          const std::vector<TCtrlRule>& rules) {
  const QLStringVector keys = SplitText(keyList, ";");
  // The resize drops captions beyond the key count and adds empty ones. A caption keeps its old
  // text when no rule matches or the rule's CAPTION is empty.
  captions.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const TCtrlRule* rule = FindCtrlRule(rules, keys[i].Trim());
    if (rule == nullptr) continue;
    const QLString caption = rule->Entries.GetValue("CAPTION");
    if (!caption.empty()) captions[i] = caption;
  }
}
