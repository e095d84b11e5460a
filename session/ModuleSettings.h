#pragma once

#include "core/QLString.h"

// The process-wide number format: how amounts are shown. Set when the
// module settings object is built: no currency symbol, "," between
// thousands, "." before 2 decimals.
struct TNumberFormat {
  QLString CurrencyString;
  char ThousandSeparator = ',';
  char DecimalSeparator = '.';
  int CurrencyDecimals = 2;
};

TNumberFormat NumberFormat();
void SetNumberFormat(const TNumberFormat& format);

// The module's own settings: the application it runs for and the
// installation folder the registry names for it.
class TModuleSettings {
 public:
  explicit TModuleSettings(const QLString& appName);
  TModuleSettings(const TModuleSettings&) = delete;
  TModuleSettings& operator=(const TModuleSettings&) = delete;

  const QLString& AppName() const { return appName_; }
  // Empty when the registry names no installation.
  const QLString& InstallPath() const { return installPath_; }

 private:
  QLString appName_;
  QLString installPath_;
};
