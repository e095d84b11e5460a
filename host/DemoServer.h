#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

// An embedded demo treasury server: kvtreasury with the demo seed on a free
// loopback port and a store of its own, started by the host and stopped
// (SIGTERM, then waited for) when the object goes. The server also ends if
// the host dies, so no server outlives a killed test.
class TDemoServer {
 public:
  struct TOptions {
    std::filesystem::path Program;   // kvtreasury
    std::filesystem::path DataDir;   // the folder holding demo/
    std::filesystem::path WorkDir;   // its store and its log go here
    int PageSize = 0;                // 0: the server's default
    int BankDelay = -1;              // seconds the demo bank takes; -1: the server's default
    bool Samples = false;            // the demo's sample businesses too (kvtreasury --samples)
  };

  // Starts the server and waits for its address; std::runtime_error with
  // the server's own words (its log) when it does not come up.
  explicit TDemoServer(const TOptions& options);
  ~TDemoServer();
  TDemoServer(const TDemoServer&) = delete;
  TDemoServer& operator=(const TDemoServer&) = delete;

  // "http://127.0.0.1:PORT".
  const std::string& Url() const { return url_; }
  void Stop();

 private:
  pid_t pid_ = -1;
  int outFd_ = -1;  // the server's standard output, read up to its address
  std::string url_;
};

// The demo password of `user` in the seed's operators file (a header line
// naming USRNBR and PASSWORD, then one line per operator, read as the
// server reads it); empty when the user is not there.
std::string DemoSeedPassword(const std::filesystem::path& operatorsCsv, const std::string& user);

// The operator the driver logs in as when the script does not log in.
inline constexpr const char* kDefaultDemoUser = "K100001";
