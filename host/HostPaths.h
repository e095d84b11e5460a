#pragma once

#include <filesystem>

// Where kvcounter finds what it runs with, relative to its own program
// file, so that the build tree and an installation behave alike:
//
//   build tree:    <build>/bin, libraries in <build>/lib, batch file
//                  templates in <build>/data/templates
//   installation:  <prefix>/bin, libraries in <prefix>/lib/kvpayment,
//                  templates in <prefix>/share/kvpayment/templates
//
// The data folder (data/ and scripts/install-demo) is $KV_SOURCE_DIR when
// set (a source tree), else <bin>/../share/kvpayment (in the build tree a
// link to the source tree). kvtreasury and kvtool are beside kvcounter.
struct THostPaths {
  std::filesystem::path BinDir;
  std::filesystem::path LibDir;
  std::filesystem::path SourceDir;    // holds data/ and scripts/
  std::filesystem::path TemplateDir;  // PayBatch_*.xls
};

THostPaths HostPaths();
