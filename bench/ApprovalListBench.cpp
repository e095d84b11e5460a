// The approval list at scale: 10,000 payments awaiting approval, entered by
// K100001 through "APPAYSAV" in batches, then listed by the approver K100002
// through "APAUTQRY" page by page (the continuation section APCONTRSY sent
// back each time, as the window's paging loop does) and checked with
// "APCKRPA1" for the first 5,000. The store is a SQLite file (WAL,
// synchronous commits), as the server runs.
//
// Counters: businesses (listed per pass), pages, rows/s, and for the check
// checked/s. The fill time is printed once on stderr.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <thread>  // the clocks; <chrono> itself holds a literal GBK cannot carry
#include <unistd.h>

#include "bench/BenchClient.h"
#include "core/QLIniPlus.h"
#include "server/DemoSeed.h"
#include "server/SqliteStore.h"
#include "server/TreasuryServer.h"

namespace {

constexpr int kBusinesses = 10000;
constexpr int kChecked = 5000;
constexpr int kBatch = 500;

using kvbench::Client;

// One store filled once; a server per page size on it.
class Harness {
 public:
  static Harness& Get() {
    static Harness harness;
    return harness;
  }

  const std::string& Error() const { return error_; }
  const std::vector<std::string>& Numbers() const { return numbers_; }

  int Port(int pageSize) {
    auto it = servers_.find(pageSize);
    if (it == servers_.end()) {
      kvt::ServerConfig config;
      config.accessLog = false;
      config.pageSize = pageSize;
      auto server = std::make_unique<kvt::TreasuryServer>(*store_, config);
      server->Bind(kvt::ListenOptions{});
      server->Start();
      it = servers_.emplace(pageSize, std::move(server)).first;
    }
    return it->second->Port();
  }

 private:
  Harness() {
    dir_ = std::filesystem::temp_directory_path() / ("kvapproval-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<kvt::SqliteStore>((dir_ / "treasury.db").string(), 8);
    kvt::LoadSeed(*store_, std::string(KV_SERVER_DATA_DIR) + "/demo");
    Fill();
  }
  ~Harness() {
    for (auto& [size, server] : servers_) server->Stop();
    servers_.clear();
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  void Fill() {
    Client maker(Port(20));
    if (!maker.Login("K100001")) {
      error_ = "login of K100001 failed";
      return;
    }
    // A few payees, some saved under another name, so the payee check works.
    const char* payees[][2] = {{"6222020200112233", "深圳市华南贸易有限公司"},
                               {"44201500100098765432", "深圳鹏城建筑有限公司"},
                               {"743562100001", "广州南沙港务有限公司"},
                               {"6217001234567890123", "王小明"}};
    const auto start = std::chrono::steady_clock::now();
    for (int first = 0; first < kBusinesses; first += kBatch) {
      QLIniPlus request;
      request.SetValue("SYCOMSRCX", "USECOD", "AP14");
      for (int i = first; i < first + kBatch; ++i) {
        QLProperty r;
        r["RECNUM"] = QLString::FromInt(i + 1);
        r["CLTACC"] = "755912345610101";
        r["REVACC"] = payees[i % 4][0];
        r["REVNAM"] = payees[i % 4][1];
        r["TRSAMT"] = QLString::FromInt(100 + i % 997) + ".00";
        r["TRSUSE"] = "货款";
        r["EXTTX2"] = "BATCH" + std::to_string(i / kBatch);
        request.SetRecord("APPAYSAVX", r, i - first);
      }
      QLIniPlus reply = maker.Send("APPAYSAV", request);
      for (const QLProperty& r : reply.GetSection("APPAYSAVZ"))
        if (r.GetValue("ERRCOD") == "0000000") numbers_.push_back(r.GetValue("BUSNBR"));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "filled %zu pending businesses in %.1f s (%.0f/s)\n", numbers_.size(), seconds,
                 static_cast<double>(numbers_.size()) / seconds);
    if (numbers_.size() != static_cast<size_t>(kBusinesses)) error_ = "not every payment was stored";
  }

  std::filesystem::path dir_;
  std::unique_ptr<kvt::SqliteStore> store_;
  std::map<int, std::unique_ptr<kvt::TreasuryServer>> servers_;
  std::vector<std::string> numbers_;
  std::string error_;
};

// The whole pending list, page by page, with the server's page size as the argument.
void PendingList(benchmark::State& state) {
  Harness& harness = Harness::Get();
  if (!harness.Error().empty()) return state.SkipWithError(harness.Error().c_str());
  Client approver(harness.Port(static_cast<int>(state.range(0))));
  if (!approver.Login("K100002")) return state.SkipWithError("login of K100002 failed");
  int64_t rows = 0, pages = 0;
  size_t listed = 0;
  for (auto _ : state) {
    QLIniPlus request;
    request.SetValue("APAUTQRYX", "DATTYP", "1");
    listed = 0;
    for (;;) {
      QLIniPlus reply = approver.Send("APAUTQRY", request);
      if (reply.GetValue("SYCOMRETZ", "ERRCOD") != "0000000") return state.SkipWithError("APAUTQRY failed");
      listed += static_cast<size_t>(reply.GetRecordCount("APPAYINFZ"));
      ++pages;
      QLProperty next;
      if (!reply.GetRecord("APCONTRSY", 0, next)) break;
      request.SetRecord("APCONTRSY", next, 0);
    }
    rows += static_cast<int64_t>(listed);
  }
  if (listed != harness.Numbers().size()) return state.SkipWithError("the list does not hold every pending business");
  state.counters["businesses"] = static_cast<double>(listed);
  state.counters["pages"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kAvgIterations);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// The duplicate and payee check of the first 5,000, as one request.
void CheckFirst5000(benchmark::State& state) {
  Harness& harness = Harness::Get();
  if (!harness.Error().empty()) return state.SkipWithError(harness.Error().c_str());
  Client approver(harness.Port(20));
  if (!approver.Login("K100002")) return state.SkipWithError("login of K100002 failed");
  QLIniPlus request;
  for (int i = 0; i < kChecked; ++i) {
    QLProperty r;
    r["RECNUM"] = QLString::FromInt(i + 1);
    r["BUSNBR"] = harness.Numbers()[static_cast<size_t>(i)];
    request.SetRecord("APCKRPAYX", r, i);
  }
  int64_t checked = 0;
  for (auto _ : state) {
    QLIniPlus reply = approver.Send("APCKRPA1", request);
    if (reply.GetRecordCount("APCKRPAYZ") != kChecked) return state.SkipWithError("APCKRPA1 did not answer each");
    checked += kChecked;
  }
  state.counters["checked/s"] = benchmark::Counter(static_cast<double>(checked), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(PendingList)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(CheckFirst5000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
