// kvtreasury: the reference treasury server. See docs/server.md.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <thread>

#include "server/DemoSeed.h"
#include "server/LoginGuard.h"
#include "server/ServerOptions.h"
#include "server/PgStore.h"
#include "server/SqliteStore.h"
#include "server/TreasuryServer.h"

int main(int argc, char** argv) {
  using namespace kvt;
  ServerOptions options;
  try {
    options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "kvtreasury: %s\n%s", e.what(), ServerUsage().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(ServerUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s\n", ServerVersion().c_str());
    return 0;
  }

  // A client that goes away while it is answered must not end the server.
  std::signal(SIGPIPE, SIG_IGN);

  // SIGINT and SIGTERM are taken by one thread that stops the server, so
  // that requests in flight finish and the store closes cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    const bool postgres = PgStore::IsUri(options.dbPath);
    if (!postgres && options.dbPath != ":memory:") {
      std::filesystem::path parent = std::filesystem::path(options.dbPath).parent_path();
      if (!parent.empty()) std::filesystem::create_directories(parent);
    }
    // A connection for each worker and one for the committer of the write
    // groups, so that no request waits for a connection.
    const int connections = std::max(1, options.listen.threads) + 1;
    std::unique_ptr<TreasuryStore> opened;
    if (postgres)
      opened = std::make_unique<PgStore>(options.dbPath, connections);
    else
      opened = std::make_unique<SqliteStore>(options.dbPath, connections);
    TreasuryStore& store = *opened;
    if (!options.unlock.empty()) {
      auto tx = store.Begin(true);
      bool lifted = LiftLoginLock(*tx, options.unlock);
      tx->Commit();
      std::printf(lifted ? "kvtreasury: login lock of %s lifted\n" : "kvtreasury: nothing was kept for %s\n",
                  options.unlock.c_str());
      return lifted ? 0 : 1;
    }
    if (!options.seed.empty()) {
      std::string folder = options.seed == "demo" ? options.dataDir + "/demo" : options.seed;
      if (LoadSeed(store, folder)) {
        std::fprintf(stderr, "kvtreasury: loaded seed data from %s\n", folder.c_str());
        if (options.samples) LoadSampleBusinesses(store, folder);
      }
    }
    TreasuryServer server(store, options.config);
    server.Bind(options.listen);
    std::cout << "kvtreasury listening on " << server.Url() << std::endl;

    std::thread stopper([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      server.Stop();
    });
    stopper.detach();
    if (!server.Run()) {
      std::fprintf(stderr, "kvtreasury: the server stopped with an error\n");
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvtreasury: %s\n", e.what());
    return 1;
  }
  return 0;
}
