#include "server/TreasuryServer.h"

#include <arpa/inet.h>
#include <strings.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "server/BankLink.h"
#include "server/ServerCodes.h"
#include "server/WorkerPool.h"

namespace kvt {
namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) throw std::runtime_error("cannot read " + path);
  return text.str();
}

// True when `certPem` holds a certificate and `keyPem` the private key that
// belongs to it.
bool CertificateAndKeyMatch(const std::string& certPem, const std::string& keyPem) {
  BIO* certBio = BIO_new_mem_buf(certPem.data(), static_cast<int>(certPem.size()));
  BIO* keyBio = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
  X509* cert = certBio ? PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr) : nullptr;
  EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr) : nullptr;
  bool ok = cert && key && X509_check_private_key(cert, key) == 1;
  EVP_PKEY_free(key);
  X509_free(cert);
  BIO_free(keyBio);
  BIO_free(certBio);
  return ok;
}

std::string AddressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "?";
  if (!address) return text;
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  return text;
}

// "/tx/<code>" with a code of 1 to 16 capital letters and digits.
bool TransactionPath(std::string_view url, std::string& code) {
  constexpr std::string_view prefix = "/tx/";
  if (url.substr(0, prefix.size()) != prefix) return false;
  std::string_view rest = url.substr(prefix.size());
  if (rest.empty() || rest.size() > 16) return false;
  for (char c : rest)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  code = std::string(rest);
  return true;
}

std::string Header(MHD_Connection* c, const char* name) {
  const char* value = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
  return value ? value : "";
}

std::string TokenOf(MHD_Connection* c) {
  std::string auth = Header(c, "Authorization");
  const std::string bearer = "Bearer ";
  if (auth.size() > bearer.size() && auth.compare(0, bearer.size(), bearer) == 0) return auth.substr(bearer.size());
  return Header(c, "X-KV-Session");
}

// Whether `token` has the form of the tokens the login hands out (32 bytes
// in URL-safe Base64); one that cannot be a session counts as none.
bool TokenForm(std::string_view token) {
  if (token.size() != 43) return false;
  for (char c : token)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

MHD_Result Answer(MHD_Connection* c, unsigned status, std::string_view body, const char* contentType) {
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", contentType);
  MHD_Result queued = MHD_queue_response(c, status, response);
  MHD_destroy_response(response);
  return queued;
}

constexpr const char* kLogin = "SYUSRLGN";

std::string BusyReply() { return FailureReplyXml(codes::kBusy, "服务器繁忙，请稍后再试", ""); }

// One request on its way through the server: headers read, body gathering,
// waiting for a worker, answered.
struct Exchange {
  enum class Route { Health, Transaction, NotFound };
  Route route = Route::NotFound;
  std::string transaction, token, requestId, address;
  size_t limit = 0;
  std::string body;
  bool overLimit = false;
  bool submitted = false;
  bool answered = false;  // set by the worker before it resumes the connection
  TxOutcome outcome;
  Clock::time_point started;
};

}  // namespace

struct TreasuryServer::Http {
  Http(TreasuryServer& owner, ListenOptions listen) : server(owner), options(std::move(listen)) {}
  ~Http() {
    if (listenFd >= 0) ::close(listenFd);
  }

  bool Start();
  void Shutdown();

  static MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char* version,
                              const char* data, size_t* size, void** state);
  static void OnCompleted(void* cls, MHD_Connection* c, void** state, MHD_RequestTerminationCode code);
  static void OnConnection(void* cls, MHD_Connection* c, void** socketState, MHD_ConnectionNotificationCode code);

  MHD_Result Begin(MHD_Connection* c, const char* url, const char* method, void** state);
  MHD_Result Finish(MHD_Connection* c, Exchange& ex);
  MHD_Result TooLarge(MHD_Connection* c, const Exchange& ex);
  MHD_Result Busy(MHD_Connection* c, Exchange& ex);
  void Serve(Exchange& ex);
  void SetDeadline(MHD_Connection* c, Clock::time_point deadline);
  void Watch();
  void Log(const Exchange& ex, const std::string& usrnbr, const std::string& result) const;

  TreasuryServer& server;
  ListenOptions options;
  bool tls = false;
  std::string certPem, keyPem;
  int listenFd = -1;
  MHD_Daemon* daemon = nullptr;
  std::unique_ptr<WorkerPool> workers, logins;
  std::atomic<int> inFlight{0};

  // Open connections and the moment each must have delivered what it owes
  // (its headers, then its body); the watchdog shuts the late ones down.
  struct Tracked {
    int fd;
    Clock::time_point deadline;
  };
  std::mutex trackedMutex;
  std::unordered_map<MHD_Connection*, Tracked> tracked;
  std::thread watchdog;
  std::mutex watchMutex;
  std::condition_variable watchWake;
  bool watchStop = false;
};

MHD_Result TreasuryServer::Http::OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method,
                                           const char*, const char* data, size_t* size, void** state) {
  Http& http = *static_cast<Http*>(cls);
  if (!*state) return http.Begin(c, url, method, state);
  Exchange& ex = *static_cast<Exchange*>(*state);
  if (*size > 0) {
    // Bodies of other routes, and whatever follows past the limit, are read
    // and dropped: the client may only read the answer once it has sent its
    // request, and nothing of it is kept.
    if (ex.route == Exchange::Route::Transaction && !ex.overLimit) {
      if (ex.body.size() + *size > ex.limit) {
        ex.overLimit = true;
        std::string().swap(ex.body);
      } else {
        ex.body.append(data, *size);
      }
    }
    *size = 0;
    return MHD_YES;
  }
  return http.Finish(c, ex);
}

MHD_Result TreasuryServer::Http::Begin(MHD_Connection* c, const char* url, const char* method, void** state) {
  auto ex = std::make_unique<Exchange>();
  ex->started = Clock::now();
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  ex->address = AddressText(info ? info->client_addr : nullptr);
  const std::string_view m = method ? method : "";
  const std::string_view path = url ? url : "";
  if (m == "GET" && path == "/health") {
    ex->route = Exchange::Route::Health;
  } else if (m == "POST" && TransactionPath(path, ex->transaction)) {
    ex->route = Exchange::Route::Transaction;
    ex->token = TokenOf(c);
    ex->requestId = Header(c, "X-KV-Request-Id");
    const PacketLimits& limits = server.config_.limits;
    // The limit is settled from the headers alone, before anything of the
    // body is read or the token is looked at: whoever has no session yet
    // gets the small one.
    ex->limit = ex->transaction == kLogin || !TokenForm(ex->token) ? limits.maxOpenBodyBytes : limits.maxBodyBytes;
    const std::string announced = Header(c, "Content-Length");
    if (!announced.empty()) {
      char* end = nullptr;
      errno = 0;
      unsigned long long n = std::strtoull(announced.c_str(), &end, 10);
      if (errno != 0 || *end != '\0' || n > ex->limit) ex->overLimit = true;
    }
  }
  SetDeadline(c, Clock::now() + std::chrono::seconds(options.bodySeconds));
  Exchange& started = *ex;
  *state = ex.release();
  // A client that waits for "100 Continue" learns at once, and sends nothing.
  const std::string expect = Header(c, "Expect");
  if (started.overLimit && strcasecmp(expect.c_str(), "100-continue") == 0) return TooLarge(c, started);
  return MHD_YES;
}

MHD_Result TreasuryServer::Http::TooLarge(MHD_Connection* c, const Exchange& ex) {
  Log(ex, "-", "413");
  return Answer(c, 413, "request body too large\n", "text/plain");
}

MHD_Result TreasuryServer::Http::Busy(MHD_Connection* c, Exchange& ex) {
  ex.outcome.body = BusyReply();
  Log(ex, "-", codes::kBusy);
  return Answer(c, MHD_HTTP_OK, ex.outcome.body, "text/xml; charset=GBK");
}

MHD_Result TreasuryServer::Http::Finish(MHD_Connection* c, Exchange& ex) {
  SetDeadline(c, Clock::time_point::max());
  switch (ex.route) {
    case Exchange::Route::Health:
      return Answer(c, MHD_HTTP_OK, "ok\n", "text/plain");
    case Exchange::Route::NotFound:
      return Answer(c, MHD_HTTP_NOT_FOUND, "not found\n", "text/plain");
    case Exchange::Route::Transaction:
      break;
  }
  if (ex.answered) return Answer(c, MHD_HTTP_OK, ex.outcome.body, "text/xml; charset=GBK");
  if (ex.submitted) return MHD_YES;
  if (ex.overLimit) return TooLarge(c, ex);
  WorkerPool& pool = ex.transaction == kLogin ? *logins : *workers;
  if (!pool.HasRoom()) return Busy(c, ex);
  // The connection sleeps until its worker is done; the event thread goes
  // on with the others meanwhile.
  ex.submitted = true;
  ++inFlight;
  MHD_suspend_connection(c);
  Exchange* job = &ex;
  bool taken = pool.Submit([this, job, c] {
    Serve(*job);
    MHD_resume_connection(c);
  });
  if (!taken) {
    // Only while stopping: answer "busy" once the connection is back.
    ex.outcome.body = BusyReply();
    ex.answered = true;
    MHD_resume_connection(c);
  }
  return MHD_YES;
}

void TreasuryServer::Http::Serve(Exchange& ex) {
  TxRequest request;
  request.transaction = ex.transaction;
  request.body = std::move(ex.body);
  request.token = ex.token;
  request.requestId = ex.requestId;
  request.address = ex.address;
  ex.outcome = server.dispatcher_.Handle(request);
  std::string().swap(ex.body);
  Log(ex, ex.outcome.usrnbr.empty() ? "-" : ex.outcome.usrnbr, ex.outcome.errcod);
  ex.answered = true;
}

void TreasuryServer::Http::Log(const Exchange& ex, const std::string& usrnbr, const std::string& result) const {
  if (!server.config_.accessLog) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ex.started);
  std::fprintf(stderr, "kvtreasury: %s %s %s %lldms %s\n", ex.transaction.c_str(), usrnbr.c_str(), result.c_str(),
               static_cast<long long>(ms.count()), ex.address.c_str());
}

void TreasuryServer::Http::OnCompleted(void* cls, MHD_Connection* c, void** state, MHD_RequestTerminationCode) {
  Http& http = *static_cast<Http*>(cls);
  auto* ex = static_cast<Exchange*>(*state);
  if (ex) {
    if (ex->submitted) --http.inFlight;
    delete ex;
    *state = nullptr;
  }
  // The next request on this connection is owed within the header deadline.
  http.SetDeadline(c, Clock::now() + std::chrono::seconds(http.options.headerSeconds));
}

void TreasuryServer::Http::OnConnection(void* cls, MHD_Connection* c, void**, MHD_ConnectionNotificationCode code) {
  Http& http = *static_cast<Http*>(cls);
  std::lock_guard lock(http.trackedMutex);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info) {
      http.tracked[c] = Tracked{info->connect_fd, Clock::now() + std::chrono::seconds(http.options.headerSeconds)};
      // Connections are kept open between requests; without this an answer
      // sent in two writes waits for the client's delayed acknowledgement.
      int yes = 1;
      setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
  } else {
    // Told before the library closes the socket, so the watchdog never
    // touches a descriptor that may already belong to someone else.
    http.tracked.erase(c);
  }
}

void TreasuryServer::Http::SetDeadline(MHD_Connection* c, Clock::time_point deadline) {
  std::lock_guard lock(trackedMutex);
  auto it = tracked.find(c);
  if (it != tracked.end()) it->second.deadline = deadline;
}

void TreasuryServer::Http::Watch() {
  std::unique_lock lock(watchMutex);
  while (!watchStop) {
    watchWake.wait_for(lock, std::chrono::milliseconds(200));
    const auto now = Clock::now();
    std::lock_guard trackedLock(trackedMutex);
    for (auto& [connection, t] : tracked) {
      if (t.deadline > now) continue;
      // Shutting the socket down makes the event thread see the end of
      // the connection and close it in its own time.
      ::shutdown(t.fd, SHUT_RDWR);
      t.deadline = Clock::time_point::max();
    }
  }
}

bool TreasuryServer::Http::Start() {
  workers = std::make_unique<WorkerPool>(static_cast<size_t>(std::max(1, options.threads)));
  logins = std::make_unique<WorkerPool>(static_cast<size_t>(std::max(1, options.loginThreads)),
                                        static_cast<size_t>(std::max(1, options.loginQueue)));
  std::vector<MHD_OptionItem> items = {
      {MHD_OPTION_LISTEN_SOCKET, listenFd, nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, std::max(1, options.maxConnections), nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, std::max(1, options.maxPerAddress), nullptr},
      // Silence of this long at any stage (a client that stops reading
      // its answer too) closes the connection.
      {MHD_OPTION_CONNECTION_TIMEOUT, std::max(1, options.headerSeconds), nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&OnCompleted), this},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&OnConnection), this},
  };
  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
  if (tls) {
    flags |= MHD_USE_TLS;
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(keyPem.c_str())});
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(certPem.c_str())});
  }
  items.push_back({MHD_OPTION_END, 0, nullptr});
  daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &OnRequest, this, MHD_OPTION_ARRAY, items.data(),
                            MHD_OPTION_END);
  if (!daemon) {
    workers->Stop();
    logins->Stop();
    return false;
  }
  watchdog = std::thread([this] { Watch(); });
  return true;
}

void TreasuryServer::Http::Shutdown() {
  if (!daemon) return;
  // No new connections; the requests that arrived are worked off and
  // answered (each worker resumes its connection), then everything closes.
  // The library hands the listening socket back (ours to close) or, should
  // that fail, closes it itself when stopped.
  if (MHD_quiesce_daemon(daemon) == MHD_INVALID_SOCKET) listenFd = -1;
  workers->Stop();
  logins->Stop();
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (inFlight > 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  {
    std::lock_guard lock(watchMutex);
    watchStop = true;
  }
  watchWake.notify_all();
  if (watchdog.joinable()) watchdog.join();
  MHD_stop_daemon(daemon);
  daemon = nullptr;
}

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

TreasuryServer::TreasuryServer(TreasuryStore& store, ServerConfig config)
    : store_(store),
      config_(std::move(config)),
      registry_(BuildTreasuryRegistry()),
      dispatcher_(store_, registry_, config_) {}

TreasuryServer::~TreasuryServer() { Stop(); }

int TreasuryServer::Bind(const ListenOptions& options) {
  const bool tls = !options.certFile.empty() || !options.keyFile.empty();
  if (tls && (options.certFile.empty() || options.keyFile.empty()))
    throw std::runtime_error("TLS needs both --cert and --key");
  if (!tls && !IsLoopbackHost(options.host))
    throw std::runtime_error("refusing to listen on " + options.host +
                             " without TLS: give --cert and --key, or listen on 127.0.0.1");
  auto http = std::make_unique<Http>(*this, options);
  if (tls) {
    for (const std::string& f : {options.certFile, options.keyFile})
      if (!std::filesystem::is_regular_file(f)) throw std::runtime_error("cannot read " + f);
    http->tls = true;
    http->certPem = ReadFile(options.certFile);
    http->keyPem = ReadFile(options.keyFile);
    if (!CertificateAndKeyMatch(http->certPem, http->keyPem))
      throw std::runtime_error("the certificate or the key cannot be used");
  }

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(options.port);
  if (getaddrinfo(options.host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
    throw std::runtime_error("cannot listen on " + options.host);
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) throw std::runtime_error("cannot listen on " + options.host);
  http->listenFd = fd;
  // SO_REUSEADDR only: a restart may take the port while old connections
  // linger, but a second server can never share it.
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0)
    throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port));
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  const int port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                     : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  http_ = std::move(http);
  port_ = port;
  const std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  url_ = std::string(tls ? "https" : "http") + "://" + host + ":" + std::to_string(port);
  return port;
}

bool TreasuryServer::Run() {
  if (!http_) throw std::runtime_error("Bind() first");
  if (!http_->Start()) return false;
  running_ = true;
  HousekeepingLoop();
  http_->Shutdown();
  running_ = false;
  return true;
}

void TreasuryServer::Start() {
  runDone_ = false;
  runner_ = std::thread([this] {
    try {
      if (!Run()) std::fprintf(stderr, "kvtreasury: the server could not start\n");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kvtreasury: %s\n", e.what());
    }
    runDone_ = true;
  });
  // Requests queue in the listen backlog until the event loop runs, so
  // nothing is lost; waiting for it keeps Stop() right after Start() sound.
  while (!running_ && !runDone_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TreasuryServer::Stop() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (runner_.joinable()) runner_.join();
}

void TreasuryServer::HousekeepingLoop() {
  // With a bank delay the loop also wakes every second for the payments
  // whose settlement is due; a store shared by several instances lets any
  // of them settle a payment, and the state condition lets only one.
  const bool bank = config_.bankDelaySeconds > 0;
  auto nextHousekeeping = std::chrono::steady_clock::now();
  std::unique_lock lock(stopMutex_);
  while (!stopping_) {
    lock.unlock();
    if (std::chrono::steady_clock::now() >= nextHousekeeping) {
      dispatcher_.Housekeeping();
      nextHousekeeping = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    }
    if (bank) {
      try {
        SettleDue(store_, config_.Now());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "kvtreasury: bank settlement failed: %s\n", e.what());
      }
    }
    lock.lock();
    stopSignal_.wait_for(lock, bank ? std::chrono::seconds(1) : std::chrono::seconds(600), [this] { return stopping_; });
  }
}

}  // namespace kvt
