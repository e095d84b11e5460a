#include "server/TreasuryServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace kvt {
namespace {

std::string TokenOf(const httplib::Request& req) {
  std::string auth = req.get_header_value("Authorization");
  const std::string bearer = "Bearer ";
  if (auth.size() > bearer.size() && auth.compare(0, bearer.size(), bearer) == 0) return auth.substr(bearer.size());
  return req.get_header_value("X-KV-Session");
}

}  // namespace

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
  if (tls) {
    for (const std::string& f : {options.certFile, options.keyFile})
      if (!std::filesystem::is_regular_file(f)) throw std::runtime_error("cannot read " + f);
    auto ssl = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
    if (!ssl->is_valid()) throw std::runtime_error("the certificate or the key cannot be used");
    http_ = std::move(ssl);
  } else {
    http_ = std::make_unique<httplib::Server>();
  }
  const int threads = options.threads > 0 ? options.threads : 8;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  Install();
  // SO_REUSEADDR only: a restart may take the port while old connections
  // linger, but a second server can never share it (the library's default,
  // SO_REUSEPORT, would let it).
  listenSocket_ = -1;
  http_->set_socket_options([this](int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket_ = sock;
  });
  int port = options.port;
  if (port == 0) {
    port = http_->bind_to_any_port(options.host);
    if (port < 0) throw std::runtime_error("cannot listen on " + options.host);
  } else if (!http_->bind_to_port(options.host, port)) {
    throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(port));
  }
  // The library listens with a backlog of 5; a burst of clients connecting
  // at once (every counter of a branch logging in at nine) needs more.
  if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
  port_ = port;
  const std::string host = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
  url_ = std::string(tls ? "https" : "http") + "://" + host + ":" + std::to_string(port);
  return port;
}

void TreasuryServer::Install() {
  http_->set_payload_max_length(config_.limits.maxBodyBytes);
  http_->set_read_timeout(60, 0);
  http_->set_write_timeout(60, 0);
  http_->Get("/health", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok\n", "text/plain"); });
  http_->Post(R"(/tx/([A-Z0-9]{1,16}))", [this](const httplib::Request& req, httplib::Response& res) {
    const auto started = std::chrono::steady_clock::now();
    TxRequest request;
    request.transaction = req.matches[1];
    request.body = req.body;
    request.token = TokenOf(req);
    request.requestId = req.get_header_value("X-KV-Request-Id");
    TxOutcome outcome = dispatcher_.Handle(request);
    res.set_content(outcome.body, "text/xml; charset=GBK");
    if (config_.accessLog) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      std::fprintf(stderr, "kvtreasury: %s %s %s %lldms\n", request.transaction.c_str(),
                   outcome.usrnbr.empty() ? "-" : outcome.usrnbr.c_str(), outcome.errcod.c_str(),
                   static_cast<long long>(ms.count()));
    }
  });
}

bool TreasuryServer::Run() {
  if (!http_) throw std::runtime_error("Bind() first");
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = false;
  }
  housekeeper_ = std::thread([this] { HousekeepingLoop(); });
  bool ok = http_->listen_after_bind();
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (housekeeper_.joinable()) housekeeper_.join();
  return ok;
}

void TreasuryServer::Start() {
  runDone_ = false;
  runner_ = std::thread([this] {
    try {
      Run();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kvtreasury: %s\n", e.what());
    }
    runDone_ = true;
  });
  // Requests queue in the listen backlog until the loop accepts them, so
  // nothing is lost; waiting for the loop keeps Stop() right after Start() sound.
  while (http_ && !http_->is_running() && !runDone_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TreasuryServer::Stop() {
  if (http_) http_->stop();
  if (runner_.joinable()) runner_.join();
}

void TreasuryServer::HousekeepingLoop() {
  std::unique_lock lock(stopMutex_);
  while (!stopping_) {
    lock.unlock();
    dispatcher_.Housekeeping();
    lock.lock();
    stopSignal_.wait_for(lock, std::chrono::minutes(10), [this] { return stopping_; });
  }
}

}  // namespace kvt
