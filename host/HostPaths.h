#pragma once

#include <filesystem>

// Where kvcounter finds what it was built with: it runs from <build>/bin,
// the module and the service libraries are in <build>/lib, kvtreasury and
// kvtool beside it. The source tree (demo data, scripts/install-demo) is
// $KV_SOURCE_DIR, else the tree the program was built from.
struct THostPaths {
  std::filesystem::path BuildDir;
  std::filesystem::path BinDir;
  std::filesystem::path LibDir;
  std::filesystem::path SourceDir;
};

THostPaths HostPaths();
