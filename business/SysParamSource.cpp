/*
 * Provides the module's system-parameter source, which fetches the TSysProperty from the module
 * globals again on every lookup and forwards the call to it, answering empty when there is none.
 * The flag helpers read Y/N parameters through this source.
 */
#include "business/SysParamSource.h"

#include "session/ModuleGlobals.h"
#include "session/SysProperty.h"

namespace {

class TModuleSysParamSource : public TSysParamSource {
 public:
  QLString SysParamValue(const QLString& group, const QLString& code) override {
    TSysProperty* p = Globals().SysProperty;
    return p != nullptr ? p->GetSysParamValue(group, code) : QLString();
  }
  QLString SysParamKey(const QLString& group, const QLString& value) override {
    TSysProperty* p = Globals().SysProperty;
    return p != nullptr ? p->GetSysParamKey(group, value) : QLString();
  }
  QLPropertyVector SysParamAll(const QLString& group) override {
    QLPropertyVector records;
    if (TSysProperty* p = Globals().SysProperty) p->GetSysParamAll(group, records);
    return records;
  }
  QLString CurrencyName(const QLString& number) override {
    TSysProperty* p = Globals().SysProperty;
    return p != nullptr ? p->GetCurrencyName(number) : QLString();
  }
  QLString CurrencySign(const QLString& number) override {
    TSysProperty* p = Globals().SysProperty;
    return p != nullptr ? p->GetCurrencySign(number) : QLString();
  }
  QLString ProvinceName(const QLString& code) override {
    TSysProperty* p = Globals().SysProperty;
    return p != nullptr ? p->GetProvinceName(code) : QLString();
  }
  QLString CityName(const QLString& code) override {
    TSysProperty* p = Globals().SysProperty;
    return p != nullptr ? p->GetCityName(code) : QLString();
  }
};

}  // namespace

TSysParamSource& ModuleSysParamSource() {
  // A single instance for the process, created on first use; it holds no state of its own.
  static TModuleSysParamSource source;
  return source;
}

// The flag is trimmed and put in capitals before the test, so " y " is set while "YES" and "" are
// not.
bool IsFlagSet(const QLString& flag) { return flag.Trim().UpperCase() == "Y"; }

bool SysParamFlag(const QLString& group, const QLString& code) {
  // A parameter that is missing reads as empty and so counts as not set.
  return IsFlagSet(ModuleSysParamSource().SysParamValue(group, code));
}
