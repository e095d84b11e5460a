// The installation's configuration file (UTF-8 "[Group]" and "Name=Value"
// lines), read into the system command library's values: all or nothing.
#include "fuzz/FuzzInput.h"
#include "hostlibs/sysc/SysCmdStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TScratchFile file(".ini");
  const std::string& path = file.Write(AsText(data, size));
  TSysCmdStore store;
  std::string error;
  if (!store.LoadInstallConfig(path, error) && error.empty()) PropertyBroken("a refusal without its reason");
  return 0;
}
