#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/Dispatcher.h"
#include "server/ServerConfig.h"
#include "server/Store.h"
#include "server/TxRegistry.h"

namespace kvt {

struct ListenOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  std::string certFile, keyFile;  // both set: HTTPS
  // Threads that run transactions once a request has fully arrived.
  int threads = 8;
  // Threads that check passwords, and how many logins may wait for them;
  // a login beyond that is answered "busy" at once.
  int loginThreads = 2;
  int loginQueue = 32;
  // Open connections in all, and from one address.
  int maxConnections = 1024;
  int maxPerAddress = 64;
  // A connection must deliver its request headers within headerSeconds of
  // connecting (or of its previous answer), and then the body within
  // bodySeconds; otherwise it is closed.
  int headerSeconds = 10;
  int bodySeconds = 120;
};

// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(const std::string& host);

// The HTTP side of kvtreasury:
//   POST /tx/<TRANSACTION>   body and reply: the XML form of a packet, GBK
//   GET  /health             "ok" while the server runs
// Any other path answers 404, a body above the size limit 413; everything
// about the packet itself is answered with 200 and the reply's ERRCOD.
//
// Connections are served by one event thread: reading headers and bodies
// holds no worker, so slow or idle clients cannot starve the others. A
// request goes to a worker only once it has fully arrived; logins go to
// workers of their own, so password checks never delay other requests.
class TreasuryServer {
 public:
  TreasuryServer(TreasuryStore& store, ServerConfig config);
  ~TreasuryServer();
  TreasuryServer(const TreasuryServer&) = delete;
  TreasuryServer& operator=(const TreasuryServer&) = delete;

  // Binds the listening socket and returns the port. Raises
  // std::runtime_error for an address other than loopback without
  // certificate and key, for unreadable TLS files, or when binding fails.
  int Bind(const ListenOptions& options);
  // Serves until Stop(); returns false when the server could not run.
  bool Run();
  // Run() on a thread of its own, for tests and benchmarks.
  void Start();
  void Stop();

  // "http://127.0.0.1:41234" (https with TLS).
  std::string Url() const { return url_; }
  int Port() const { return port_; }
  const ServerConfig& Config() const { return config_; }

  struct Http;

 private:
  void HousekeepingLoop();

  TreasuryStore& store_;
  ServerConfig config_;
  TxRegistry registry_;
  Dispatcher dispatcher_;
  std::unique_ptr<Http> http_;
  std::thread runner_;
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  std::atomic<bool> running_{false};
  std::atomic<bool> runDone_{false};
  std::string url_;
  int port_ = 0;
};

}  // namespace kvt
