#include "host/HostPaths.h"

#include <cstdlib>
#include <system_error>

THostPaths HostPaths() {
  THostPaths paths;
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  paths.BinDir = error ? std::filesystem::current_path() : self.parent_path();
  paths.BuildDir = paths.BinDir.parent_path();
  paths.LibDir = paths.BuildDir / "lib";
  const char* source = std::getenv("KV_SOURCE_DIR");
  paths.SourceDir = (source != nullptr && *source != '\0') ? std::filesystem::path(source)
                                                           : std::filesystem::path(KV_HOST_SOURCE_DIR);
  return paths;
}
