#pragma once

#include <filesystem>
#include <string>

// A demo installation of the counter (Bin/, Data/, encrypted SysProp/
// files, install.ini with the session values, the registry values
// InstallPath and CryptPasswordFile), laid out by scripts/install-demo. The
// registry of the installation is the file registry.ini inside it; this
// process is pointed at it (KV_REGISTRY) so that the module and the crypto
// library find the installation, and no registry of the user is touched.
struct TDemoInstallation {
  std::filesystem::path Root;
  std::filesystem::path InstallConfig;  // Root/install.ini
  std::filesystem::path Registry;       // Root/registry.ini
};

struct TDemoInstallationOptions {
  std::filesystem::path Root;       // laid out when it holds no installation yet, else reused
  std::filesystem::path SourceDir;  // holds scripts/install-demo and data/
  // A build tree (bin/kvtool, lib/, data/templates/); when empty, the
  // three folders below, as an installation has them.
  std::filesystem::path BuildDir;
  std::filesystem::path BinDir;       // kvtool
  std::filesystem::path LibDir;       // the service libraries
  std::filesystem::path TemplateDir;  // the batch file templates
  std::string AppName = "Counter";
  std::string ServerUrl;
};

// Lays out (or reuses) the installation and sets KV_REGISTRY for this
// process. std::runtime_error with the script's output when it fails.
TDemoInstallation PrepareDemoInstallation(const TDemoInstallationOptions& options);
