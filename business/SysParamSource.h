#pragma once

#include "core/QLPropertyVector.h"
#include "core/QLString.h"

// What the shared business services read from the system parameters and the
// shared reference tables. The module's source (ModuleSysParamSource) reads
// them through TSysProperty; a caller with tables of its own (a tool, a test)
// passes another source.
//
// System-parameter records carry PamPamSub (code), PamPamNam and PamPamExt
// (the value in two parts), PamPamRmk (remark) and PamPamFat (parent code).
class TSysParamSource {
 public:
  virtual ~TSysParamSource() = default;

  // The value of `code` in `group`; empty when the group has no such code.
  virtual QLString SysParamValue(const QLString& group, const QLString& code) = 0;
  // The code whose value is `value`; empty when none has it.
  virtual QLString SysParamKey(const QLString& group, const QLString& value) = 0;
  // Every record of `group` as stored, in stored order.
  virtual QLPropertyVector SysParamAll(const QLString& group) = 0;

  virtual QLString CurrencyName(const QLString& number) = 0;
  virtual QLString CurrencySign(const QLString& number) = 0;
  virtual QLString ProvinceName(const QLString& code) = 0;
  virtual QLString CityName(const QLString& code) = 0;
};

// The module's source: Globals().SysProperty at each call, so it follows the
// module's lifetime; every lookup answers the empty text while there is none.
TSysParamSource& ModuleSysParamSource();

// "Y" means set: the flag text trimmed and in capital letters.
bool IsFlagSet(const QLString& flag);
// Whether the module's system parameter `code` of `group` is set.
bool SysParamFlag(const QLString& group, const QLString& code);
