#pragma once

#include <functional>

#include "contracts/CryptContract.h"
#include "core/QLIniPlus.h"
#include "core/QLStringVector.h"

// The module's reader of the shared property tables the host keeps
// ("SysProp::SysParam", "SysProp::PubParam" ...): currencies, branches,
// districts, system parameters, menus and screen patterns. Tables are read
// through the session access on every call, so what another module or the
// host changes shows at once. Every getter answers the empty text or an
// empty container when nothing matches.
//
// System-parameter records: PamPamSub (code), PamPamNam (value), PamPamExt
// (rest of the value), PamPamRmk (remark), PamPamFat (parent code),
// PamPamRot (group), PamPamPre, PamPamTag. A group is a tree by PamPamFat:
// its top records have an empty PamPamFat or one equal to the group's name;
// the sub-parameters of a code are the records whose PamPamFat is that code.
class TSysProperty {
 public:
  // Asks the server for a parameter group: sends `transactionCode` with
  // `record` as record 0 of `requestSection` and returns the reply (all
  // pages). Raises what the exchange raises.
  using TQuery = std::function<QLIniPlus(const QLString& transactionCode, const QLString& requestSection,
                                         const QLProperty& record)>;

  // Resolves entries 29 and 4 of the crypto library; a missing one raises
  // TException("BLSPT01"). The handle stays the host's.
  TSysProperty(const QLString& appName, void* cryptHandle);
  virtual ~TSysProperty();
  TSysProperty(const TSysProperty&) = delete;
  TSysProperty& operator=(const TSysProperty&) = delete;

  // Without a query, groups missing from "SysProp::SysParam" stay missing.
  void SetQuery(TQuery query) { query_ = std::move(query); }

  // Loads every file of "SysProp/" below the installation path into its
  // table (a file that does not exist leaves its table as it was; one that
  // does not decrypt raises the crypto library's reason).
  void Init();
  void ReInit() { Init(); }
  void Clear();

  // The folder of the installation's property files, ending in "/"; empty
  // when the registry names no installation.
  QLString PropFolder() const;

  // Read and decrypt one file. False (outputs empty) when it does not exist.
  bool LoadEncryptStream(const QLString& path, QLString& text) const;
  // The line form of a packet.
  bool LoadEncryptIniPlus(const QLString& path, QLIniPlus& packet) const;
  // A classic INI file: each section becomes one record holding all its
  // "Name=Value" lines.
  bool LoadEncryptIni(const QLString& path, QLIniPlus& packet) const;
  // "Name=Value" lines, headers ignored, into one record.
  bool LoadEncryptProp(const QLString& path, QLProperty& record) const;

  QLString GetCurrencyName(const QLString& number) const;
  QLString GetCurrencySign(const QLString& number) const;
  QLString GetCurrencyCode(const QLString& number) const;
  QLString GetCurrencyNumber(const QLString& code) const;
  QLString GetCurrencyCodeByDgtCod(const QLString& digits) const;
  QLString GetBranchName(const QLString& number) const;
  QLString GetBranchNameExt(const QLString& number) const;
  QLString GetBranchLevel(const QLString& number) const;
  QLString GetBranchMarketCode(const QLString& number) const;
  QLString GetCountryName(const QLString& code) const;
  QLString GetCountryCode(const QLString& name) const;
  QLString GetProvinceName(const QLString& code) const;
  QLString GetProvinceCode(const QLString& name) const;
  QLString GetCityName(const QLString& code) const;
  QLString GetCityCode(const QLString& name) const;
  QLString GetSysParamKey(const QLString& group, const QLString& value) const;
  QLString GetSysParamRmk(const QLString& group, const QLString& code) const;
  QLString GetSysParamExt(const QLString& group, const QLString& code) const;

  void GetCurrency(QLPropertyVector& list) const;
  void GetCountry(QLPropertyVector& list) const;
  void GetAllCity(QLPropertyVector& list) const;
  void GetProvince(QLPropertyVector& list, const QLString& country) const;
  void GetCity(const QLString& province, QLPropertyVector& list) const;
  void GetCounty(const QLString& city, QLPropertyVector& list) const;
  void GetBranch(QLPropertyVector& list) const;
  void GetBranch(QLPropertyVector& list, const QLString& level) const;
  QLString GetUpperBranch(const QLString& number) const;
  QLString GetBranchNumber(const QLString& name, const QLString& level) const;

  // The value of a parameter: PamPamNam followed by PamPamExt, trimmed. A
  // group missing from the table is fetched from the server first.
  QLString GetSysParamValue(const QLString& group, const QLString& code);
  // The records of a group: the table's, or (when it has none, or `refresh`)
  // the server's, which then replace the group in the table.
  void GetSysParamVectorFormSC(const QLString& group, QLPropertyVector& records, bool refresh);
  // Top records of a group as code -> value, or their codes in order.
  void GetSysParam(const QLString& group, QLProperty& record, bool refresh = false);
  void GetSysParam(const QLString& group, QLStringVector& codes, bool refresh = false);
  // Every record of a group, as stored.
  void GetSysParamAll(const QLString& group, QLPropertyVector& records, bool refresh = false);
  // The sub-parameters of `parent`.
  void GetSubParam(const QLString& group, const QLString& parent, QLPropertyVector& records, bool refresh = false);
  void GetSubParam(const QLString& group, const QLString& parent, QLProperty& record, bool refresh = false);
  QLString GetSubParamValue(const QLString& group, const QLString& parent, const QLString& code,
                            bool refresh = false);
  QLString GetSubParamRmk(const QLString& group, const QLString& parent, const QLString& code,
                          bool refresh = false);

  void GetMenu(QLIniPlus& packet) const;
  // Screen patterns: "SysProp::Pattern" holds one section per pattern (the
  // default is "经典配置") and the section "control" with one record per
  // window and control ("window", "control" and the control's settings).
  void GetPattern(QLPropertyVector& records, const QLString& name) const;
  void GetPatternList(QLStringVector& names) const;
  void GetCtrlPattern(const QLString& window, QLProperty& record) const;
  void SavePattern(const QLPropertyVector& records, const QLString& name) const;
  // The file manager's text, translated.
  QLString GetFileManage() const;

  // Each listed field of every record of every section replaced by its text
  // in the operator's language (unchanged for simplified Chinese).
  void TranslateProperty(QLIniPlus& packet, const QLStringVector& fields) const;
  void TranslateProperty(QLIniPlus& packet, const QLString& field) const;
  void TranslateFileManage(QLString& text) const;

 private:
  QLString FromTable(const char* table, const char* section, const char* keyField, const QLString& key,
                     const char* resultField) const;
  void CachedList(const char* cache, const char* table, const char* section, QLPropertyVector& list) const;
  QLPropertyVector Group(const QLString& group, bool refresh);
  void LoadTable(const char* file, const char* table, const QLStringVector& translated);

  QLString appName_;
  void* cryptHandle_;
  QLCryptTransform decryptProp_;
  QLCryptFreeBlock freeBlock_;
  TQuery query_;
};

// The module's own instance (null before InitModule and after unload), for a
// host that must read the shared tables exactly as the module's windows do
// (its end-to-end tests).
TSysProperty* ModuleSysProperty();
