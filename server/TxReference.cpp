// Shared reference data: system parameters, countries, currencies, texts,
// the bank calendar, approval flows, control information, bank parameters
// and bank branches.
#include <algorithm>

#include "server/Amount.h"
#include "server/ServerCodes.h"
#include "server/TxRegistry.h"

namespace kvt {
namespace {

// "SYPAMPRJ": one parameter group, paged. An unknown group gives no records.
void ParamGroup(TxContext& ctx) {
  Filter f;
  f.Eq("PAMROT", ctx.Required("SYPAMNBRY", "PAMROT"));
  Rows out;
  for (const Row& p : ctx.Store().Select(Table::SysParam, f))
    out.push_back(Project(p, {"PAMROT", "PAMFAT", "PAMSUB", "PAMNAM", "PAMTAG", "PAMEXT", "PAMRMK", "PAMPRE"}));
  ctx.AddPage("SYPAMDTAY", out);
}

// "DCQRYCPM": a parameter group as a code list.
void ParamList(TxContext& ctx) {
  Filter f;
  f.Eq("PAMROT", ctx.Required("SYPAMLSTX", "PAMROT"));
  Rows out;
  for (const Row& p : ctx.Store().Select(Table::SysParam, f)) {
    Row r = Project(p, {"PAMROT", "PAMSUB", "PAMRMK"});
    r["PAMNAM"] = p.GetValue("PAMNAM") + p.GetValue("PAMEXT");
    out.push_back(r);
  }
  ctx.AddRows("SYMNUDSPZ", out);
}

void Countries(TxContext& ctx) { ctx.AddPage("SYCNRDTAY", ctx.Store().Select(Table::Country, Filter())); }

void Currencies(TxContext& ctx) { ctx.AddPage("SYCCYDTAY", ctx.Store().Select(Table::Currency, Filter())); }

// Texts of a type for one branch: the branch's own entries win over the
// entries for every branch (empty TXTBRN) of the same code.
Rows TextsFor(TxContext& ctx, const std::string& type, const std::string& branch, const std::string& code) {
  Filter f;
  f.EqIf("TXTTYP", type).EqIf("TXTCOD", code);
  Rows all = ctx.Store().Select(Table::Text, f);
  Rows out;
  for (const Row& t : all) {
    const QLString& b = t.GetValue("TXTBRN");
    if (!b.empty() && b != branch) continue;
    if (b.empty() && !branch.empty()) {
      bool own = std::any_of(all.begin(), all.end(), [&](const Row& o) {
        return o.GetValue("TXTBRN") == branch && o.GetValue("TXTCOD") == t.GetValue("TXTCOD") &&
               o.GetValue("TXTTYP") == t.GetValue("TXTTYP");
      });
      if (own) continue;
    }
    out.push_back(Project(t, {"TXTTYP", "TXTCOD", "TXTBRN", "TXTDSP"}));
  }
  return out;
}

// "SYTXTRTV": the text of one code.
void TextByCode(TxContext& ctx) {
  const char* s = "SYTXTCODY";
  Rows rows = TextsFor(ctx, ctx.Value(s, "TXTTYP"), ctx.Value(s, "TXTBRN"), ctx.Required(s, "TXTCOD"));
  if (rows.size() > 1) rows.resize(1);
  ctx.AddRows("SYTXTDTAY", rows);
}

// "SYTXTLST": the texts of a type; without a type, the usages ("USE").
void TextList(TxContext& ctx) {
  const char* s = "SYTXTCODY";
  std::string type = ctx.Value(s, "TXTTYP");
  if (type.empty()) type = "USE";
  ctx.AddRows("SYTXTDTAY", TextsFor(ctx, type, ctx.Value(s, "TXTBRN"), std::string()));
}

// Saturdays and Sundays are closed, weekdays open, unless the holiday table
// says otherwise for the day (a holiday, or a weekend made a working day).
bool IsWorkingDay(TxContext& ctx, int64_t day) {
  Rows h = ctx.Store().Select(Table::Holiday, Filter().Eq("CLDDAT", FormatDate(day, false)));
  if (!h.empty()) return h[0].GetValue("WRKFLG") == "Y";
  int w = Weekday(day);
  return w != 0 && w != 6;
}

// "SYCLDNXT": the date CLDNXT days after (before, when negative) CLDDAT.
// NXTTYP "W" or "1" counts working days, anything else calendar days; with
// working days and CLDNXT 0 the date itself, or the next working day.
void CalendarNext(TxContext& ctx) {
  const char* s = "SYCLDNXTX";
  const std::string dateText = ctx.Required(s, "CLDDAT");
  std::optional<int64_t> day = ParseDate(dateText);
  if (!day) throw TxFailure(codes::kBadValue, "日期格式错误", dateText);
  const std::string countText = ctx.Value(s, "CLDNXT");
  long long count = QLString(countText).ToIntDef(countText.empty() ? 0 : -999999);
  if (count < -3660 || count > 3660) throw TxFailure(codes::kBadValue, "天数不合法", countText);
  const std::string kind = ctx.Value(s, "NXTTYP");
  int64_t d = *day;
  if (kind == "W" || kind == "1") {
    int step = count < 0 ? -1 : 1;
    long long left = count < 0 ? -count : count;
    if (left == 0) {
      while (!IsWorkingDay(ctx, d)) ++d;
    }
    while (left > 0) {
      d += step;
      if (IsWorkingDay(ctx, d)) --left;
    }
  } else {
    d += count;
  }
  Row r;
  r["CLDDAT"] = FormatDate(d, dateText.size() == 10);
  r["CLDWRK"] = IsWorkingDay(ctx, d) ? "Y" : "N";
  ctx.AddRows("SYCLDDTAY", {r});
}

// "SYWKFRTV": an approval flow of the visible customers.
void ApprovalFlow(TxContext& ctx) {
  Filter f = ctx.Scoped();
  f.Eq("WKFNBR", ctx.Required("SYWKFINQX", "WKFNBR"));
  Rows rows = ctx.Store().Select(Table::Workflow, f);
  if (!rows.empty()) ctx.AddRows("SYWKFINFY", rows);
}

// Control records for a bank and an operation are gathered from the least
// to the most specific level: any bank and operation, the operation, the
// bank, the bank and the operation. A record replaces the one of a less
// specific level that governs the same thing (same PREFIX, CTLNAM, DTLKEY
// and FLDNAM); records governing nothing in particular (as in DCSUMCTL) are
// taken from the most specific level that has any.
std::string Identity(const Row& r) {
  std::string id;
  for (const char* key : {"PREFIX", "CTLNAM", "DTLKEY", "FLDNAM"}) id += std::string(r.GetValue(key)) + '\x1f';
  return id == std::string(4, '\x1f') ? std::string() : id;
}

void ControlRecords(TxContext& ctx, const char* trscod, const char* requestSection,
                    std::initializer_list<const char*> sections) {
  const std::string bank = ctx.Value(requestSection, "BNKNBR");
  const std::string operation = ctx.Value(requestSection, "OPRTYP");
  const std::pair<std::string, std::string> levels[] = {{"*", "*"}, {"*", operation}, {bank, "*"}, {bank, operation}};
  for (const char* section : sections) {
    Rows merged;
    for (size_t level = 0; level < std::size(levels); ++level) {
      const auto& [b, o] = levels[level];
      if (b.empty() || o.empty()) continue;
      if (level > 0 && levels[level] == levels[level - 1]) continue;  // a request naming "*" itself
      Filter f;
      f.Eq("TRSCOD", trscod).Eq("SECTION", section).Eq("BNKNBR", b).Eq("OPRTYP", o);
      Rows rows = ctx.Store().Select(Table::ControlRecord, f);
      bool replacedPlain = false;
      for (const Row& stored : rows) {
        Row fields = DecodeRecord(stored.GetValue("FIELDS"));
        fields["BNKNBR"] = bank;
        fields["OPRTYP"] = operation;
        const std::string id = Identity(fields);
        if (id.empty()) {
          if (!replacedPlain) {
            std::erase_if(merged, [](const Row& r) { return Identity(r).empty(); });
            replacedPlain = true;
          }
          merged.push_back(fields);
          continue;
        }
        auto same = std::find_if(merged.begin(), merged.end(), [&](const Row& r) { return Identity(r) == id; });
        if (same != merged.end())
          *same = fields;
        else
          merged.push_back(fields);
      }
    }
    ctx.AddRows(section, merged);
  }
}

void ControlInfo(TxContext& ctx) { ControlRecords(ctx, "APGETCTL", "APGETCTLX", {"APCTLINFZ", "APCTLDTLZ"}); }

void BankConfig(TxContext& ctx) { ControlRecords(ctx, "APGETYBT", "APGETYBTX", {"DCSUMCTL", "DCDTLCTL"}); }

// Province and city names are compared without their administrative
// suffix, which the client strips and the data may keep.
std::string BareName(std::string name) {
  static const char* const kSuffixes[] = {"特别行政区", "自治区", "自治州", "省", "市", "县", "区"};
  for (const char* suffix : kSuffixes) {
    std::string_view s(suffix);
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
      name.resize(name.size() - s.size());
      break;
    }
  }
  return name;
}

// "APBNKPRM": the bank numbers of a bank type in the payee's province and
// city. A stored city "*" serves every city of the province.
void BankParams(TxContext& ctx) {
  const char* s = "APBNKPRMI";
  const std::string bank = ctx.Required(s, "BNKTYP");
  const std::string province = BareName(ctx.Required(s, "REVPRV"));
  const std::string city = BareName(ctx.Required(s, "REVCIT"));
  Rows out;
  for (const Row& p : ctx.Store().Select(Table::BankParam, Filter().Eq("BNKTYP", bank))) {
    if (BareName(p.GetValue("REVPRV")) != province) continue;
    const std::string storedCity = p.GetValue("REVCIT");
    if (storedCity != "*" && BareName(storedCity) != city) continue;
    out.push_back(Project(p, {"PRMNAM", "BNKPRM", "BNKTYP"}));
  }
  ctx.AddRows("APBNKPRMO", out);
}

// "SYBRAQRY": a branch by its 12-digit interbank number, or a search by a
// part of the full name, within a city and a bank when given.
void Branches(TxContext& ctx) {
  const char* s = "SYBRAQRYX";
  const std::string brdnbr = ctx.Value(s, "BRDNBR");
  Filter f;
  if (!brdnbr.empty()) {
    f.Eq("BRDNBR", brdnbr);
  } else {
    const std::string name = ctx.Value(s, "WHLNAM");
    if (name.empty()) throw TxFailure(codes::kMissingField, "请输入联行号或开户行名称", "SYBRAQRYX.WHLNAM");
    f.ContainsIf("WHLNAM", name).EqIf("CTYCOD", ctx.Value(s, "CTYCOD")).EqIf("BNKNBR", ctx.Value(s, "BNKNBR"));
    f.limit = 500;
  }
  ctx.AddRows("SYBRADTAY", ctx.Store().Select(Table::Branch, f));
}

}  // namespace

void RegisterReferenceTx(TxRegistry& registry) {
  registry.Add("SYPAMPRJ", TxSpec{ParamGroup});
  registry.Add("DCQRYCPM", TxSpec{ParamList});
  registry.Add("SYCNRLST", TxSpec{Countries});
  registry.Add("SYCCYLST", TxSpec{Currencies});
  registry.Add("SYTXTRTV", TxSpec{TextByCode});
  registry.Add("SYTXTLST", TxSpec{TextList});
  registry.Add("SYCLDNXT", TxSpec{CalendarNext});
  registry.Add("SYWKFRTV", TxSpec{ApprovalFlow});
  registry.Add("APGETCTL", TxSpec{ControlInfo});
  registry.Add("APGETYBT", TxSpec{BankConfig});
  registry.Add("APBNKPRM", TxSpec{BankParams});
  registry.Add("SYBRAQRY", TxSpec{Branches});
}

}  // namespace kvt
