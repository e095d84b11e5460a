#pragma once

#include <string>
#include <vector>

#include "server/ServerConfig.h"
#include "server/TreasuryServer.h"

namespace kvt {

struct ServerOptions {
  ListenOptions listen;
  ServerConfig config;
  std::string dbPath;      // ":memory:" for a store that lives as long as the process
  std::string seed;        // "" none, "demo", or a folder of seed files
  bool samples = false;    // with the seed, its sample businesses (businesses.ini)
  std::string dataDir;     // root of data/ (seed folders live below it)
  std::string unlock;      // user number or address whose login lock to lift, then exit
  bool help = false;
  bool version = false;
};

// Reads the command line. Raises std::invalid_argument with a message for
// the user on an unknown option or a bad value.
ServerOptions ParseServerOptions(const std::vector<std::string>& args);
std::string ServerUsage();      // the text of --help
std::string ServerVersion();    // "kvtreasury 1.2.3"

// $XDG_DATA_HOME/kvtreasury/treasury.db, or ~/.local/share/kvtreasury/treasury.db.
std::string DefaultDbPath();
// The folder holding data/demo: KV_DATA_DIR, else <prefix>/share/kvpayment/data
// beside the program (in the build tree a link to the source tree's data/).
std::string DefaultDataDir();

}  // namespace kvt
