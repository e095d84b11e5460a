/*
 * Keeps one process-wide number format behind a mutex and hands out copies of it. It also builds
 * the module settings, whose constructor reads the install path and resets that format.
 */
#include "session/ModuleSettings.h"

#include <mutex>

#include "platform/Registry.h"

namespace {

std::mutex& FormatMutex() {
  static std::mutex mutex;
  return mutex;
}

TNumberFormat& CurrentFormat() {
  static TNumberFormat format;
  return format;
}

}  // namespace

TNumberFormat NumberFormat() {
  std::lock_guard<std::mutex> lock(FormatMutex());
  return CurrentFormat();
}

void SetNumberFormat(const TNumberFormat& format) {
  std::lock_guard<std::mutex> lock(FormatMutex());
  CurrentFormat() = format;
}

TModuleSettings::TModuleSettings(const QLString& appName) : appName_(appName) {
  // An empty name reads no registry key, so the install path stays empty.
  if (!appName.empty())
    ReadReg("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\" + appName + "\\Application", "InstallPath", installPath_);
  SetNumberFormat(TNumberFormat{"", ',', '.', 2});
}
