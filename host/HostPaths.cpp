/*
 * Finds the program's own folder from /proc/self/exe, falling back to the current folder, and
 * derives the library, template and data folders from it. The installed layout is used when the
 * module library exists under KV_BIN_TO_LIBDIR, else the build-tree layout beside the bin folder.
 * A non-empty KV_SOURCE_DIR overrides the data folder.
 */
#include "host/HostPaths.h"

#include <cstdlib>
#include <system_error>

#include "KVInstallInfo.h"

THostPaths HostPaths() {
  THostPaths paths;
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  paths.BinDir = error ? std::filesystem::current_path() : self.parent_path();
  const std::filesystem::path share = (paths.BinDir / KV_BIN_TO_DATADIR).lexically_normal();
  const std::filesystem::path installedLibs = (paths.BinDir / KV_BIN_TO_LIBDIR).lexically_normal();
  // An installation has the module in its own library folder; the build
  // tree has everything in <build>/lib.
  if (std::filesystem::exists(installedLibs / "libKVPayment.so", error)) {
    paths.LibDir = installedLibs;
    paths.TemplateDir = share / "templates";
  } else {
    paths.LibDir = paths.BinDir.parent_path() / "lib";
    paths.TemplateDir = paths.BinDir.parent_path() / "data" / "templates";
  }
  const char* source = std::getenv("KV_SOURCE_DIR");
  paths.SourceDir = (source != nullptr && *source != '\0') ? std::filesystem::path(source) : share;
  return paths;
}
