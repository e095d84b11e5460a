// Load run of the treasury server: N clients on loopback (1, 4 and 16),
// each logged in as a demo operator on a kept-alive connection, for a fixed
// time against a server with the demo data in a temporary SQLite file (WAL,
// synchronous=FULL, commits in groups) or in PostgreSQL. Two workloads:
//   mix  each round one payment, one account query and one parameter-group
//        query; every tenth payment is sent a second time with the same
//        request id, as a client does after a lost connection;
//   pay  payments only.
// After every run the store is checked: every acknowledged business stored
// exactly once, under its request, the retries creating nothing. The
// ceiling runs the same clients against a plain cpp-httplib server that
// answers a trivial POST, on the same machine in the same process.
//
//   KV_LOAD_SECONDS   length of each run (default 10)
//   KV_LOAD_STORE     "sqlite" (default) or "postgresql": a PostgreSQL server
//                     of the run's own (initdb in a temporary folder, as for
//                     the tests), or a postgresql:// URI of an empty database
//
// Counters: req/s (all requests), pay/s (acknowledged payments), acked,
// stored, exactly_once (1 when the check holds).

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <thread>  // the clocks; <chrono> itself holds a literal GBK cannot carry
#include <filesystem>
#include <mutex>
#include <set>
#include <unistd.h>

#include "core/QLIniPlus.h"
#include "server/DemoSeed.h"
#include "server/PgStore.h"
#include "server/SqliteStore.h"
#include "server/TreasuryServer.h"
#include "tests/server/PgTestServer.h"

namespace {

struct Operator {
  const char* usrnbr;
  const char* account;
};

// Each operator pays from an account of his own customer.
constexpr Operator kOperators[] = {
    {"K100001", "755912345610101"}, {"K100002", "755912345620101"}, {"K101001", "755912345710101"},
    {"K101002", "3602012309200654321"}, {"K102001", "021912345810101"}, {"K102002", "31050161373700001234"},
    {"K200001", "010912345910101"}, {"K200002", "010912345910101"},
};

void KeepAlive(httplib::Client& http) {
  http.set_read_timeout(60, 0);
  http.set_keep_alive(true);
  http.set_tcp_nodelay(true);
}

std::chrono::seconds RunLength() {
  const char* env = std::getenv("KV_LOAD_SECONDS");
  return std::chrono::seconds(env ? std::max(1, std::atoi(env)) : 10);
}

class Client {
 public:
  explicit Client(int port) : http_("127.0.0.1", port) { KeepAlive(http_); }

  bool Login(const std::string& usrnbr) {
    QLIniPlus request;
    request.SetValue("SYUSRLGNX", "USRNBR", usrnbr);
    request.SetValue("SYUSRLGNX", "USRPWD", "demo123");
    QLIniPlus reply;
    if (!Send("SYUSRLGN", request, "", reply)) return false;
    token_ = reply.GetValue("SYUSRLGNZ", "SSNTKN");
    return !token_.empty();
  }

  const std::string& Token() const { return token_; }
  void SetToken(std::string token) { token_ = std::move(token); }

  // What went wrong with the last exchange, for the error of the run.
  const std::string& LastError() const { return lastError_; }

  // True when the server answered with a packet whose ERRCOD is success.
  bool Send(const std::string& transaction, const QLIniPlus& request, const std::string& requestId, QLIniPlus& reply) {
    httplib::Headers headers;
    if (!token_.empty()) headers.emplace("Authorization", "Bearer " + token_);
    if (!requestId.empty()) headers.emplace("X-KV-Request-Id", requestId);
    auto res = http_.Post(("/tx/" + transaction).c_str(), headers, request.ToXml(), "text/xml");
    if (!res) {
      lastError_ = transaction + ": " + httplib::to_string(res.error());
      return false;
    }
    if (res->status != 200) {
      lastError_ = transaction + ": HTTP " + std::to_string(res->status);
      return false;
    }
    try {
      reply.FromXml(res->body);
    } catch (...) {
      lastError_ = transaction + ": not a packet";
      return false;
    }
    lastError_ = transaction + ": " + std::string(reply.GetValue("SYCOMRETZ", "ERRCOD"));
    return reply.GetValue("SYCOMRETZ", "ERRCOD") == "0000000";
  }

 private:
  httplib::Client http_;
  std::string token_;
  std::string lastError_;
};

// One server for the whole process; each run's request ids carry a prefix
// of their own, so the check counts only that run's businesses.
class Harness {
 public:
  static Harness& Get() {
    static Harness harness;
    return harness;
  }

  int Port() const { return server_->Port(); }
  kvt::TreasuryStore& Store() { return *store_; }
  // The session of each operator, opened once: a login's password check
  // takes far longer than any request and is not what the run measures.
  std::map<std::string, std::string> tokens;
  std::string loginError;

  // The run's acknowledged businesses: request id to business number.
  std::mutex mutex;
  std::map<std::string, std::string> acknowledged;
  std::atomic<int64_t> retryMismatches{0};

 private:
  Harness() {
    dir_ = std::filesystem::temp_directory_path() / ("kvload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    kvt::ListenOptions options;
    options.threads = 32;
    // As the program sets it: a connection for each worker and the committer.
    const char* kind = std::getenv("KV_LOAD_STORE");
    const std::string wanted = kind ? kind : "sqlite";
    if (kvt::PgStore::IsUri(wanted)) {
      store_ = std::make_unique<kvt::PgStore>(wanted, options.threads + 1);
    } else if (wanted == "postgresql") {
      postgres_ = std::make_unique<kvtest::PgTestServer>();
      if (!postgres_->Running()) throw std::runtime_error(postgres_->Problem());
      store_ = std::make_unique<kvt::PgStore>(postgres_->NewDatabase("kvload"), options.threads + 1);
    } else {
      store_ = std::make_unique<kvt::SqliteStore>((dir_ / "treasury.db").string(), options.threads + 1);
    }
    kvt::LoadSeed(*store_, std::string(KV_SERVER_DATA_DIR) + "/demo");
    kvt::ServerConfig config;
    config.accessLog = std::getenv("KV_LOAD_LOG") != nullptr;
    server_ = std::make_unique<kvt::TreasuryServer>(*store_, config);
    server_->Bind(options);
    server_->Start();
    for (const Operator& op : kOperators) {
      Client client(Port());
      if (client.Login(op.usrnbr))
        tokens[op.usrnbr] = client.Token();
      else
        loginError = "login of " + std::string(op.usrnbr) + " failed: " + client.LastError();
    }
  }
  ~Harness() {
    server_->Stop();
    server_.reset();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::filesystem::path dir_;
  std::unique_ptr<kvtest::PgTestServer> postgres_;
  std::unique_ptr<kvt::TreasuryStore> store_;
  std::unique_ptr<kvt::TreasuryServer> server_;
};

std::atomic<int> runNumber{0};

enum Workload { kMix = 0, kPayOnly = 1 };

void ServerLoad(benchmark::State& state) {
  const bool mix = state.range(0) == kMix;
  Harness& harness = Harness::Get();
  const Operator& op = kOperators[state.thread_index() % std::size(kOperators)];
  if (state.thread_index() == 0) {
    std::lock_guard lock(harness.mutex);
    harness.acknowledged.clear();
    harness.retryMismatches = 0;
  }
  const auto length = RunLength();

  if (!harness.loginError.empty()) {
    state.SkipWithError(harness.loginError.c_str());
    return;
  }
  Client client(harness.Port());
  client.SetToken(harness.tokens[op.usrnbr]);
  QLIniPlus payment;
  payment.SetValue("SYCOMSRCX", "USECOD", "AP14");
  payment.SetValue("APPAYSAVX", "CLTACC", op.account);
  payment.SetValue("APPAYSAVX", "REVACC", "6222020200112233");
  payment.SetValue("APPAYSAVX", "REVNAM", "深圳市华南贸易有限公司");
  payment.SetValue("APPAYSAVX", "TRSUSE", "货款");
  QLIniPlus accountQuery;
  accountQuery.SetValue("ACQRYACTX", "BACNBR", op.account);
  QLIniPlus paramQuery;
  paramQuery.SetValue("SYPAMNBRY", "PAMROT", "APOPRTY3");

  int64_t requests = 0, payments = 0, failures = 0;
  std::map<std::string, std::string> mine;
  for (auto _ : state) {
    // Thread 0 names the run once all threads are in the loop.
    const std::string prefix = "run" + std::to_string(runNumber.load()) + "-t" + std::to_string(state.threads()) +
                               "-c" + std::to_string(state.thread_index()) + "-";
    const auto end = std::chrono::steady_clock::now() + length;
    int64_t n = 0;
    while (std::chrono::steady_clock::now() < end) {
      ++n;
      QLIniPlus reply;
      const std::string id = prefix + std::to_string(n);
      payment.SetValue("APPAYSAVX", "TRSAMT", std::to_string(1 + n % 500) + ".00");
      ++requests;
      if (client.Send("APPAYSAV", payment, id, reply) && reply.GetValue("APPAYSAVZ", "ERRCOD") == "0000000") {
        const std::string busnbr = reply.GetValue("APPAYSAVZ", "BUSNBR");
        mine[id] = busnbr;
        ++payments;
        if (mix && n % 10 == 0) {
          QLIniPlus again;
          ++requests;
          if (!client.Send("APPAYSAV", payment, id, again) || again.GetValue("APPAYSAVZ", "BUSNBR") != busnbr)
            ++harness.retryMismatches;
        }
      } else {
        ++failures;
      }
      if (!mix) continue;
      ++requests;
      if (!client.Send("ACQRYACT", accountQuery, "", reply)) ++failures;
      ++requests;
      if (!client.Send("SYPAMPRJ", paramQuery, "", reply)) ++failures;
    }
  }
  {
    std::lock_guard lock(harness.mutex);
    for (auto& [id, busnbr] : mine) harness.acknowledged[std::string(op.usrnbr) + "/" + id] = busnbr;
  }
  state.counters["req/s"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate);
  state.counters["pay/s"] = benchmark::Counter(static_cast<double>(payments), benchmark::Counter::kIsRate);
  state.counters["failed"] = benchmark::Counter(static_cast<double>(failures));
  if (failures > 0) state.SkipWithError("requests failed during the run");
}

// After all clients of a run: every acknowledged business is stored once,
// under its request, and nothing else of the run is stored.
void CheckExactlyOnce(benchmark::State& state) {
  Harness& harness = Harness::Get();
  for (auto _ : state) {
  }
  std::lock_guard lock(harness.mutex);
  auto tx = harness.Store().Begin(false);
  const std::string run = "run" + std::to_string(runNumber.load());
  int64_t stored = 0, wrong = 0;
  std::set<std::string> numbers;
  for (const kvt::Row& b : tx->Select(kvt::Table::Business, kvt::Filter())) {
    const std::string reqkey = b.GetValue("REQKEY");
    if (reqkey.find("/" + run + "-") == std::string::npos) continue;
    ++stored;
    auto it = harness.acknowledged.find(reqkey);
    if (it == harness.acknowledged.end() || it->second != b.GetValue("BUSNBR")) ++wrong;
    numbers.insert(b.GetValue("BUSNBR"));
  }
  const bool exact = stored == static_cast<int64_t>(harness.acknowledged.size()) && wrong == 0 &&
                     numbers.size() == static_cast<size_t>(stored) && harness.retryMismatches == 0;
  state.counters["acked"] = static_cast<double>(harness.acknowledged.size());
  state.counters["stored"] = static_cast<double>(stored);
  state.counters["retry_mismatch"] = static_cast<double>(harness.retryMismatches.load());
  state.counters["exactly_once"] = exact ? 1 : 0;
  if (!exact) state.SkipWithError("an acknowledged business is missing, stored twice or stored without acknowledgement");
  ++runNumber;
}

}  // namespace

// The ceiling: the same clients and request sizes against a plain
// cpp-httplib server whose handler does nothing.
struct PlainServer {
  PlainServer() {
    server.set_tcp_nodelay(true);
    // As many threads as clients, and kept connections kept: what the
    // treasury server does too.
    server.set_keep_alive_max_count(1000000);
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.Post("/tx/APPAYSAV", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<?xml version=\"1.0\"?><elXmlIniPlus/>", "text/xml");
    });
    port = server.bind_to_any_port("127.0.0.1");
    serving = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PlainServer() {
    server.stop();
    serving.join();
  }
  httplib::Server server;
  std::thread serving;
  int port = 0;
};

void PlainHttpCeiling(benchmark::State& state) {
  static PlainServer plain;  // started by whichever client comes first
  const int port = plain.port;
  const auto length = RunLength();
  QLIniPlus payment;
  payment.SetValue("SYCOMSRCX", "USECOD", "AP14");
  payment.SetValue("APPAYSAVX", "CLTACC", "755912345610101");
  payment.SetValue("APPAYSAVX", "REVACC", "6222020200112233");
  payment.SetValue("APPAYSAVX", "TRSAMT", "1.00");
  const std::string body = payment.ToXml();
  int64_t requests = 0;
  for (auto _ : state) {
    httplib::Client http("127.0.0.1", port);
    KeepAlive(http);
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
      auto res = http.Post("/tx/APPAYSAV", body, "text/xml");
      if (res && res->status == 200) ++requests;
    }
  }
  state.counters["req/s"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate);
}

#define KV_LOAD_RUN(name, workload, clients)                                                                  \
  BENCHMARK(ServerLoad)                                                                                       \
      ->Name("ServerLoad/" #name "/clients:" #clients)                                                        \
      ->Arg(workload)                                                                                         \
      ->Threads(clients)                                                                                      \
      ->Iterations(1)                                                                                         \
      ->UseRealTime();                                                                                        \
  BENCHMARK(CheckExactlyOnce)->Name("ServerLoad/" #name "/clients:" #clients "/exactly_once")->Iterations(1);

KV_LOAD_RUN(mix, kMix, 1)
KV_LOAD_RUN(mix, kMix, 4)
KV_LOAD_RUN(mix, kMix, 16)
KV_LOAD_RUN(pay, kPayOnly, 1)
KV_LOAD_RUN(pay, kPayOnly, 4)
KV_LOAD_RUN(pay, kPayOnly, 16)
BENCHMARK(PlainHttpCeiling)->Name("PlainHttpCeiling/clients:1")->Threads(1)->Iterations(1)->UseRealTime();
BENCHMARK(PlainHttpCeiling)->Name("PlainHttpCeiling/clients:16")->Threads(16)->Iterations(1)->UseRealTime();
