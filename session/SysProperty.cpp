/*
 * Reads the installation's encrypted property files, decrypts them through two entries resolved
 * from the crypto library, and stores them as named shared tables that the getters read back by
 * table, section, key field and result field. Init reads the session's client version, so it
 * decides the menu file and whether SYSPARAM.INI is loaded. System-parameter groups missing from
 * the shared table are fetched through the query given to SetQuery and written back, so later
 * lookups find them without a request. Lists of currencies, countries, cities and branches are
 * copied into their own cache tables, and filtered lists are cut from copies of those. Fields
 * named per table are put into the operator's language before they are stored.
 */
#include "session/SysProperty.h"

#include <fstream>
#include <iterator>

#include "core/TException.h"
#include "platform/Library.h"
#include "platform/Registry.h"
#include "session/CryptWrapper.h"
#include "session/DLLWrapper.h"
#include "session/ModuleGlobals.h"
#include "session/Session.h"

namespace {

// Names of the shared tables this file both fills and reads; Clear and the lookups use the same
// text, so a renamed table must change in all of them.
constexpr const char* kSysParam = "SysProp::SysParam";
constexpr const char* kPubParam = "SysProp::PubParam";
constexpr const char* kDistrict = "SysProp::District";
constexpr const char* kPattern = "SysProp::Pattern";
// Section that GetPattern and SavePattern use when the given name trims to empty.
constexpr const char* kDefaultPattern = "经典配置";

bool IsNewVersion() { return GetSessionValue("CLINTVER.ISNEWVER").UpperCase() == "Y"; }

// A record is at the top of its group when its trimmed PamPamFat is empty or equals the group
// name; in group APUSAGE a parent of "" or "APUSAGE" is top, "01" is not. The group name itself is
// not trimmed.
bool IsTopRecord(const QLProperty& record, const QLString& group) {
  QLString parent = record.GetValue("PamPamFat").Trim();
  return parent.empty() || parent == group;
}

// Only the joined text is trimmed, so spaces at the seam stay: PamPamNam "ab " and PamPamExt "cd "
// give "ab cd".
QLString ParamValue(const QLProperty& record) {
  return QLString(record.GetValue("PamPamNam") + record.GetValue("PamPamExt")).Trim();
}

// The text of `gbk` in the operator's language, by the resource library's
// mapping; with traditional Chinese and no mapping, the text in Big5. When
// the resource library cannot tell, the text stays.
QLString ToOperatorLanguage(const QLString& gbk) {
  // No text, or no loaded resource library: the input comes back untouched.
  if (gbk.empty() || Globals().Ldb == nullptr || !Globals().Ldb->IsLoaded()) return gbk;
  int charset = 0;
  // A failed charset query, or charset 936, also leaves the text as it is.
  if (LDBGetCurrentCharset(&charset) != 0 || charset == 936) return gbk;
  char* block = nullptr;
  int length = 0;
  QLString result = gbk;
  // A found mapping wins; one that hands back a null block gives empty text, not the input.
  if (LDBGetMappedString(gbk.data(), gbk.Length(), charset, &block, &length) == 0) {
    result = block != nullptr ? QLString(block, static_cast<size_t>(length)) : QLString();
  } else if (charset == 950) {
    // Block is cleared so the free at the end releases only what the Big5 conversion returns.
    block = nullptr;
    if (LDBGB2Big5(gbk.data(), gbk.Length(), &block, &length) == 0 && block != nullptr)
      result = QLString(block, static_cast<size_t>(length));
  }
  // The buffer belongs to the resource library and is given back to it once its text is copied
  // into result.
  if (block != nullptr) LDBFreeBuffer(block);
  return result;
}

}  // namespace

// Both entry points are resolved here, once; a missing one throws BLSPT01, so no object exists
// that cannot decrypt.
TSysProperty::TSysProperty(const QLString& appName, void* cryptHandle)
    : appName_(appName),
      cryptHandle_(cryptHandle),
      decryptProp_(reinterpret_cast<QLCryptTransform>(GetProcAddressByOrdinal(cryptHandle, kCryptDecryptProp))),
      freeBlock_(reinterpret_cast<QLCryptFreeBlock>(GetProcAddressByOrdinal(cryptHandle, kCryptFreeBlock))) {
  if (decryptProp_ == nullptr || freeBlock_ == nullptr) throw TException("BLSPT01");
}

TSysProperty::~TSysProperty() = default;

// An empty appName, a missing InstallPath value or one of only spaces gives the empty folder,
// which makes Init load nothing.
QLString TSysProperty::PropFolder() const {
  QLString installPath;
  if (appName_.empty() ||
      !ReadReg("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\" + appName_ + "\\Application", "InstallPath", installPath) ||
      installPath.Trim().empty())
    return {};
  // The path is tested trimmed but used as read. A separator is added only when missing: "C:/QOR"
  // becomes "C:/QOR/SysProp/", and "C:/QOR/" is not doubled.
  if (installPath.back() != '/') installPath += '/';
  return installPath + "SysProp/";
}

bool TSysProperty::LoadEncryptStream(const QLString& path, QLString& text) const {
  text.clear();
  // A file that cannot be opened gives false with the text already cleared.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The whole file is read as bytes and decrypted in one call.
  QLString data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    text = RunCryptEntry(decryptProp_, freeBlock_, data);
  } catch (const TException& e) {
    // The path is put in front of the crypto library's message, so the caller sees which file
    // failed.
    throw TException(path + ": " + e.Message);
  }
  return true;
}

bool TSysProperty::LoadEncryptIniPlus(const QLString& path, QLIniPlus& packet) const {
  packet.clear();
  QLString text;
  if (!LoadEncryptStream(path, text)) return false;
  packet.FromString(text);
  return true;
}

// Parses the line form, then folds all records of each section into one, so a key repeated across
// records keeps its last value. A missing file leaves packet empty and returns false.
bool TSysProperty::LoadEncryptIni(const QLString& path, QLIniPlus& packet) const {
  QLIniPlus lines;
  bool found = LoadEncryptIniPlus(path, lines);
  packet.clear();
  for (const auto& [section, records] : lines) {
    QLProperty merged;
    for (const QLProperty& record : records)
      for (const auto& [key, value] : record) merged[key] = value;
    packet.SetSection(section, QLPropertyVector{merged});
  }
  return found;
}

// Merges all lines into one record; a later key overrides an earlier one.
bool TSysProperty::LoadEncryptProp(const QLString& path, QLProperty& record) const {
  record.clear();
  QLString text;
  if (!LoadEncryptStream(path, text)) return false;
  QLPropertyVector lines;
  // Header lines carry no "=" and so add nothing.
  lines.FromString(text);
  for (const QLProperty& line : lines)
    for (const auto& [key, value] : line) record[key] = value;
  return true;
}

// A missing file leaves the shared table as it was instead of emptying it; translation runs before
// the table is stored, so readers only see translated text.
void TSysProperty::LoadTable(const char* file, const char* table, const QLStringVector& translated) {
  QLIniPlus packet;
  if (!LoadEncryptIniPlus(PropFolder() + file, packet)) return;
  if (!translated.empty()) TranslateProperty(packet, translated);
  SetSharedTable(table, packet);
}

void TSysProperty::Init() {
  // Without an installation folder nothing is loaded and the existing tables stay.
  if (PropFolder().empty()) return;
  LoadTable("REPCONTENT.INI", "SysProp::RepContent", {"DISPLAY", "DESCRIPT", "FONTNAME", "UPCASEFONTNAME"});
  LoadTable("REPDESCRIPT.INI", "SysProp::RepDescript", {"DISPLAY", "TITLE", "FONTNAME", "UPCASEFONTNAME"});
  LoadTable("DISTRICT.INI", kDistrict, {});
  // Read once, so the menu choice and the SYSPARAM.INI skip agree; in the new version system
  // parameters are left to GetSysParamVectorFormSC.
  bool newVersion = IsNewVersion();
  LoadTable(newVersion ? "MENU2.INI" : "MENU.INI", "SysProp::Menu", {"MnuMnuDsp"});
  LoadTable("PATTERN.INI", kPattern, {});
  LoadTable("PUBPARAM.INI", kPubParam, {});
  if (!newVersion) LoadTable("SYSPARAM.INI", kSysParam, {});
  QLString fileManage;
  // FILEMANAGE.INI is translated as raw text before parsing, unlike the other files, whose named
  // fields are translated after parsing.
  if (LoadEncryptStream(PropFolder() + "FILEMANAGE.INI", fileManage)) {
    TranslateFileManage(fileManage);
    QLIniPlus packet;
    packet.FromString(fileManage);
    SetSharedTable("SysProp::FileManage", packet);
  }
}

// Empties tables by storing empty packets, the list caches among them, so the next list call
// refills them from their source; kDistrict and kPubParam are not in the list and keep their
// content.
void TSysProperty::Clear() {
  for (const char* table : {"SysProp::RepContent", "SysProp::RepDescript", "SysProp::Country", "SysProp::Province",
                            "SysProp::City", "SysProp::Currency", "SysProp::Branch", kSysParam, "SysProp::Menu",
                            kPattern, "SysProp::FileManage"})
    SetSharedTable(table, QLIniPlus());
}

QLString TSysProperty::FromTable(const char* table, const char* section, const char* keyField, const QLString& key,
                                 const char* resultField) const {
  return LookupShared(table, section, keyField, key, resultField);
}

// Each getter is one lookup in one table and section: GetCurrencyName("10") reads CcyCcyNam of the
// SYCYNO record whose CcyCcyNbr is 10, and GetCurrencyNumber goes back from CcyCcyCod to
// CcyCcyNbr.
QLString TSysProperty::GetCurrencyName(const QLString& n) const { return FromTable(kPubParam, "SYCYNO", "CcyCcyNbr", n, "CcyCcyNam"); }
QLString TSysProperty::GetCurrencySign(const QLString& n) const { return FromTable(kPubParam, "SYCYNO", "CcyCcyNbr", n, "CcySgnCod"); }
QLString TSysProperty::GetCurrencyCode(const QLString& n) const { return FromTable(kPubParam, "SYCYNO", "CcyCcyNbr", n, "CcyCcyCod"); }
QLString TSysProperty::GetCurrencyNumber(const QLString& c) const { return FromTable(kPubParam, "SYCYNO", "CcyCcyCod", c, "CcyCcyNbr"); }
QLString TSysProperty::GetCurrencyCodeByDgtCod(const QLString& d) const { return FromTable(kPubParam, "SYCYNO", "CcyDgtCod", d, "CcyCcyCod"); }
QLString TSysProperty::GetBranchName(const QLString& n) const { return FromTable(kPubParam, "SYBRNNO", "BrnBrnNbr", n, "BrnBrnNam"); }
QLString TSysProperty::GetBranchNameExt(const QLString& n) const { return FromTable(kPubParam, "SYBRNNO", "BrnBrnNbr", n, "BrnNamExt"); }
QLString TSysProperty::GetBranchLevel(const QLString& n) const { return FromTable(kPubParam, "SYBRNNO", "BrnBrnNbr", n, "BrnBrnLvl"); }
QLString TSysProperty::GetBranchMarketCode(const QLString& n) const { return FromTable(kPubParam, "SYBRNNO", "BrnBrnNbr", n, "BrnMktCod"); }
QLString TSysProperty::GetCountryName(const QLString& c) const { return FromTable(kDistrict, "CNRCOD", "CnrCnrCod", c, "CnrCnrNam"); }
QLString TSysProperty::GetCountryCode(const QLString& n) const { return FromTable(kDistrict, "CNRCOD", "CnrCnrNam", n, "CnrCnrCod"); }
QLString TSysProperty::GetProvinceName(const QLString& c) const { return FromTable(kDistrict, "PVCCOD", "PvcPvcCod", c, "PvcPvcNam"); }
QLString TSysProperty::GetProvinceCode(const QLString& n) const { return FromTable(kDistrict, "PVCCOD", "PvcPvcNam", n, "PvcPvcCod"); }
QLString TSysProperty::GetCityName(const QLString& c) const { return FromTable(kDistrict, "CTYCOD", "CtyCtyCod", c, "CtyCtyNam"); }
QLString TSysProperty::GetCityCode(const QLString& n) const { return FromTable(kDistrict, "CTYCOD", "CtyCtyNam", n, "CtyCtyCod"); }

// These three read the shared table only and never ask the server, unlike GetSysParamValue;
// GetSysParamKey matches PamPamNam alone, not the joined value.
QLString TSysProperty::GetSysParamKey(const QLString& group, const QLString& value) const {
  return LookupShared(kSysParam, group, "PamPamNam", value, "PamPamSub");
}
QLString TSysProperty::GetSysParamRmk(const QLString& group, const QLString& code) const {
  return LookupShared(kSysParam, group, "PamPamSub", code, "PamPamRmk");
}
QLString TSysProperty::GetSysParamExt(const QLString& group, const QLString& code) const {
  return LookupShared(kSysParam, group, "PamPamSub", code, "PamPamExt");
}

// Answers the cache's section when it has records; otherwise copies the source section and caches
// it only when non-empty, so an empty source is read again on each call.
void TSysProperty::CachedList(const char* cache, const char* table, const char* section,
                              QLPropertyVector& list) const {
  list = GetSharedSection(cache, section);
  if (!list.empty()) return;
  list = GetSharedSection(table, section);
  if (!list.empty()) SetSharedSection(cache, section, list);
}

void TSysProperty::GetCurrency(QLPropertyVector& list) const { CachedList("SysProp::Currency", kPubParam, "SYCYNO", list); }
void TSysProperty::GetCountry(QLPropertyVector& list) const { CachedList("SysProp::Country", kDistrict, "CNRCOD", list); }
void TSysProperty::GetAllCity(QLPropertyVector& list) const { CachedList("SysProp::City", kDistrict, "CTYCOD", list); }
void TSysProperty::GetBranch(QLPropertyVector& list) const { CachedList("SysProp::Branch", kPubParam, "SYBRNNO", list); }

namespace {

// Keeps, in order, the records whose field equals value exactly, without trimming.
void Filter(QLPropertyVector& list, const char* field, const QLString& value) {
  QLPropertyVector kept;
  for (QLProperty& record : list)
    if (record.GetValue(field) == value) kept.push_back(std::move(record));
  list = std::move(kept);
}

}  // namespace

// The province cache holds every country, and the filter works on the returned copy, so one cache
// serves all countries.
void TSysProperty::GetProvince(QLPropertyVector& list, const QLString& country) const {
  CachedList("SysProp::Province", kDistrict, "PVCCOD", list);
  Filter(list, "PvcCnrCod", country);
}

void TSysProperty::GetCity(const QLString& province, QLPropertyVector& list) const {
  GetAllCity(list);
  Filter(list, "CtyPvcCod", province);
}

// Counties are records of the city section: those whose CtyDjsCod equals the given city.
void TSysProperty::GetCounty(const QLString& city, QLPropertyVector& list) const {
  GetAllCity(list);
  Filter(list, "CtyDjsCod", city);
}

void TSysProperty::GetBranch(QLPropertyVector& list, const QLString& level) const {
  GetBranch(list);
  Filter(list, "BrnBrnLvl", level);
}

QLString TSysProperty::GetUpperBranch(const QLString& number) const {
  return FromTable(kPubParam, "SYBRNNO", "BrnBrnNbr", number, "BrnUppBrn");
}

// Scans the source table rather than the branch cache; the first record matching both name and
// level wins.
QLString TSysProperty::GetBranchNumber(const QLString& name, const QLString& level) const {
  for (const QLProperty& record : GetSharedSection(kPubParam, "SYBRNNO"))
    if (record.GetValue("BrnBrnNam") == name && record.GetValue("BrnBrnLvl") == level)
      return record.GetValue("BrnBrnNbr");
  return {};
}

// Unless refresh, a non-empty stored group is returned as is; otherwise the server is asked with
// the group and the session's version ID. Without a query, or with a reply lacking SYPAMDTAY,
// records stay empty and the table is untouched.
void TSysProperty::GetSysParamVectorFormSC(const QLString& group, QLPropertyVector& records, bool refresh) {
  records.clear();
  if (!refresh) {
    records = GetSharedSection(kSysParam, group);
    if (!records.empty()) return;
  }
  if (!query_) return;

  QLProperty request;
  request["PAMROT"] = group;
  request["PRJCOD"] = GetSessionValue("BaseInfo.VersionID");
  QLIniPlus reply = query_("SYPAMPRJ", "SYPAMNBRY", request);
  if (!reply.HasSection("SYPAMDTAY")) return;

  // Server field names mapped to the table's names; every fetched record gets all seven keys, each
  // taken as GetValue gives it from the row.
  static constexpr std::pair<const char*, const char*> kFields[] = {
      {"PAMROT", "PamPamRot"}, {"PAMFAT", "PamPamFat"}, {"PAMSUB", "PamPamSub"}, {"PAMNAM", "PamPamNam"},
      {"PAMTAG", "PamPamTag"}, {"PAMEXT", "PamPamExt"}, {"PAMRMK", "PamPamRmk"}};
  for (const QLProperty& row : reply.GetSection("SYPAMDTAY")) {
    QLProperty record;
    for (const auto& [from, to] : kFields) record[to] = row.GetValue(from);
    records.push_back(std::move(record));
  }
  // The fetched records replace the group's section, even when SYPAMDTAY has no rows.
  SetSharedSection(kSysParam, group, records);
}

QLPropertyVector TSysProperty::Group(const QLString& group, bool refresh) {
  QLPropertyVector records;
  GetSysParamVectorFormSC(group, records, refresh);
  return records;
}

// An empty code gives empty text; the code is trimmed, stored PamPamSub values are not. After a
// miss the fetch with refresh false returns at once when the group is stored, so a code missing
// from a stored group costs a second scan but no request.
QLString TSysProperty::GetSysParamValue(const QLString& group, const QLString& code) {
  if (code.empty()) return {};
  QLString key = code.Trim();
  auto find = [&]() -> QLString {
    for (const QLProperty& record : GetSharedSection(kSysParam, group))
      if (record.GetValue("PamPamSub") == key) return ParamValue(record);
    return {};
  };
  QLString value = find();
  if (value.empty()) {
    QLPropertyVector fetched;
    GetSysParamVectorFormSC(group, fetched, false);
    value = find();
  }
  return value;
}

// Only top records are kept, keyed by PamPamSub; a repeated code keeps its last value.
void TSysProperty::GetSysParam(const QLString& group, QLProperty& record, bool refresh) {
  record.clear();
  for (const QLProperty& param : Group(group, refresh))
    if (IsTopRecord(param, group)) record[param.GetValue("PamPamSub")] = ParamValue(param);
}

// Codes of the top records in record order, duplicates included.
void TSysProperty::GetSysParam(const QLString& group, QLStringVector& codes, bool refresh) {
  codes.clear();
  for (const QLProperty& param : Group(group, refresh))
    if (IsTopRecord(param, group)) codes.push_back(param.GetValue("PamPamSub"));
}

void TSysProperty::GetSysParamAll(const QLString& group, QLPropertyVector& records, bool refresh) {
  records = Group(group, refresh);
}

void TSysProperty::GetSubParam(const QLString& group, const QLString& parent, QLPropertyVector& records,
                               bool refresh) {
  records.clear();
  // A blank parent returns nothing without touching the table or the server.
  if (parent.Trim().empty()) return;
  // Parent and PamPamFat are both compared trimmed, so " 01" matches "01".
  for (QLProperty& param : Group(group, refresh))
    if (param.GetValue("PamPamFat").Trim() == parent.Trim()) records.push_back(std::move(param));
}

void TSysProperty::GetSubParam(const QLString& group, const QLString& parent, QLProperty& record, bool refresh) {
  QLPropertyVector records;
  GetSubParam(group, parent, records, refresh);
  record.clear();
  // Sub-parameters keyed by their code; a repeated code keeps its last value.
  for (const QLProperty& param : records) record[param.GetValue("PamPamSub")] = ParamValue(param);
}

QLString TSysProperty::GetSubParamValue(const QLString& group, const QLString& parent, const QLString& code,
                                        bool refresh) {
  QLPropertyVector records;
  GetSubParam(group, parent, records, refresh);
  // The code is trimmed but PamPamSub is not; the first matching child wins.
  for (const QLProperty& param : records)
    if (param.GetValue("PamPamSub") == code.Trim()) return ParamValue(param);
  return {};
}

QLString TSysProperty::GetSubParamRmk(const QLString& group, const QLString& parent, const QLString& code,
                                      bool refresh) {
  QLPropertyVector records;
  GetSubParam(group, parent, records, refresh);
  for (const QLProperty& param : records)
    if (param.GetValue("PamPamSub") == code.Trim()) return param.GetValue("PamPamRmk");
  return {};
}

void TSysProperty::GetMenu(QLIniPlus& packet) const { packet = GetSharedTable("SysProp::Menu"); }

void TSysProperty::GetPattern(QLPropertyVector& records, const QLString& name) const {
  // A blank name selects the default pattern; any other name is used trimmed.
  records = GetSharedSection(kPattern, name.Trim().empty() ? QLString(kDefaultPattern) : name.Trim());
}

void TSysProperty::GetPatternList(QLStringVector& names) const {
  names.clear();
  // Every section except "control" counts as a pattern name.
  for (const QLString& name : GetSharedTable(kPattern).GetSectionNames())
    if (name != "control") names.push_back(name);
}

void TSysProperty::GetCtrlPattern(const QLString& window, QLProperty& record) const {
  record.clear();
  // All entries of the window are merged into one record, later keys overriding earlier ones:
  // entries for window W with controls A and B leave control=B.
  for (const QLProperty& entry : GetSharedSection(kPattern, "control"))
    if (entry.GetValue("window") == window)
      for (const auto& [key, value] : entry) record[key] = value;
}

void TSysProperty::SavePattern(const QLPropertyVector& records, const QLString& name) const {
  // Changes only the shared table; the encrypted file is not written.
  SetSharedSection(kPattern, name.Trim().empty() ? QLString(kDefaultPattern) : name.Trim(), records);
}

QLString TSysProperty::GetFileManage() const { return GetSharedTable("SysProp::FileManage").ToString(); }

void TSysProperty::TranslateProperty(QLIniPlus& packet, const QLStringVector& fields) const {
  for (auto& [section, records] : packet)
    for (QLProperty& record : records)
      for (const QLString& field : fields) {
        auto it = record.find(field);
        // A field absent from a record is skipped rather than created.
        if (it != record.end()) it->second = ToOperatorLanguage(it->second);
      }
}

void TSysProperty::TranslateProperty(QLIniPlus& packet, const QLString& field) const {
  TranslateProperty(packet, QLStringVector{field});
}

void TSysProperty::TranslateFileManage(QLString& text) const {
  // Line by line, so that a mapping of one caption is found; the value of a
  // "Name=Value" line is translated, other lines whole.
  QLString out;
  // Walks the text line by line; a last line without a newline is taken to the end of the text.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    size_t next = end == QLString::npos ? text.size() : end + 1;
    QLString line = text.substr(start, next - start);
    QLString ending;
    // The line's own ending is peeled off and kept in order, so "A=b\r\n" gives line "A=b" and
    // ending "\r\n", and the output keeps the same line breaks.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
      ending.insert(ending.begin(), line.back());
      line.pop_back();
    }
    // Only the text after the first "=" is translated, so keys stay as they are; empty lines and
    // lines starting with "[" pass through unchanged.
    size_t equals = line.find('=');
    if (equals != QLString::npos)
      line = line.substr(0, equals + 1) + ToOperatorLanguage(line.substr(equals + 1));
    else if (!line.empty() && line.front() != '[')
      line = ToOperatorLanguage(line);
    out += line + ending;
    start = next;
  }
  text = out;
}
