// The business query at scale: a SQLite store (WAL, synchronous commits, as
// the server runs) filled directly with 1,000,000 businesses spread over 60
// days and five customers (a group of three, two outside it), in every
// state, then "APPAYQR1" through the server with pages of 100: the first
// page of one day (with the count), a page far into that day (the
// continuation sent back), an advanced query of several criteria over a
// week, and a member's first page. KV_QUERY_BUSINESSES shrinks the fill for
// a quick run; KV_QUERY_DB keeps the store in that file (filled once, reused
// when it already holds businesses).

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>  // the clocks; <chrono> itself holds a literal GBK cannot carry

#include "core/QLIniPlus.h"
#include "server/DemoSeed.h"
#include "server/SqliteStore.h"
#include "server/TreasuryServer.h"

namespace {

constexpr int kDays = 60;
constexpr int kPage = 100;
// The day the single-day queries read: in the middle of the period.
constexpr int kQueryDay = 30;

int64_t Businesses() {
  const char* n = std::getenv("KV_QUERY_BUSINESSES");
  return n && std::atoll(n) > 0 ? std::atoll(n) : 1000000;
}

// Calendar date "yyyymmdd" of day `d` of the period (day 0: 2026-10-16).
std::string DayOf(int d) {
  static const std::vector<std::string> days = [] {
    std::vector<std::string> out;
    int y = 2026, m = 10, day = 16;
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < kDays; ++i) {
      char text[9];
      std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, day);
      out.emplace_back(text);
      if (++day > lengths[m - 1]) {
        day = 1;
        if (++m > 12) m = 1, ++y;
      }
    }
    return out;
  }();
  return days[static_cast<size_t>(d)];
}

class Client {
 public:
  explicit Client(int port) : http_("127.0.0.1", port) { http_.set_read_timeout(300, 0); }

  QLIniPlus Send(const std::string& transaction, const QLIniPlus& request) {
    httplib::Headers headers;
    if (!token_.empty()) headers.emplace("Authorization", "Bearer " + token_);
    auto res = http_.Post(("/tx/" + transaction).c_str(), headers, request.ToXml(), "text/xml");
    QLIniPlus reply;
    if (res && res->status == 200) reply.FromXml(res->body);
    return reply;
  }

  bool Login(const std::string& usrnbr) {
    QLIniPlus request;
    request.SetValue("SYUSRLGNX", "USRNBR", usrnbr);
    request.SetValue("SYUSRLGNX", "USRPWD", "demo123");
    token_ = std::string(Send("SYUSRLGN", request).GetValue("SYUSRLGNZ", "SSNTKN"));
    return !token_.empty();
  }

 private:
  httplib::Client http_;
  std::string token_;
};

class Harness {
 public:
  static Harness& Get() {
    static Harness harness;
    return harness;
  }
  const std::string& Error() const { return error_; }
  int Port() const { return server_->Port(); }

 private:
  Harness() {
    std::filesystem::path file;
    if (const char* keep = std::getenv("KV_QUERY_DB")) {
      file = keep;
    } else {
      dir_ = std::filesystem::temp_directory_path() / ("kvquery-" + std::to_string(::getpid()));
      std::filesystem::create_directories(dir_);
      file = dir_ / "treasury.db";
    }
    store_ = std::make_unique<kvt::SqliteStore>(file.string(), 4);
    kvt::LoadSeed(*store_, std::string(KV_SERVER_DATA_DIR) + "/demo", kvt::PasswordCost::Minimal);
    int64_t held = 0;
    {
      auto tx = store_->Begin(false);
      held = tx->Count(kvt::Table::Business, kvt::Filter());
    }
    if (held == 0) Fill();
    kvt::ServerConfig config;
    config.accessLog = false;
    config.pageSize = kPage;
    config.passwordCost = kvt::PasswordCost::Minimal;
    server_ = std::make_unique<kvt::TreasuryServer>(*store_, config);
    server_->Bind(kvt::ListenOptions{});
    server_->Start();
  }
  ~Harness() {
    if (server_) server_->Stop();
    server_.reset();
    store_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Inserted straight through the store, 20,000 to a transaction.
  void Fill() {
    struct Owner {
      const char *cltnbr, *account, *bank, *maker;
    };
    const Owner owners[] = {{"K100", "755912345610101", "QOR", "K100001"},
                            {"K101", "755912345710101", "QOR", "K101001"},
                            {"K102", "31050161373700001234", "CCB", "K102001"},
                            {"K200", "010912345910101", "QOR", "K200001"},
                            {"K100", "4000021209200123456", "ICB", "K100001"}};
    const char* states[] = {"SUCCEEDED", "SUCCEEDED", "SUCCEEDED", "FAILED", "REFUSED",
                            "CANCELLED", "AWAITING",  "APPROVED",  "SENT",   "SUCCEEDED"};
    const char* payees[] = {"深圳市华南贸易有限公司", "深圳鹏城建筑有限公司", "广州南沙港务有限公司", "王小明"};
    const int64_t total = Businesses();
    const auto start = std::chrono::steady_clock::now();
    int64_t done = 0;
    while (done < total) {
      auto tx = store_->Begin(true);
      for (int64_t n = 0; n < 20000 && done < total; ++n, ++done) {
        const int day = static_cast<int>(done * kDays / total);
        const int64_t seq = done - (static_cast<int64_t>(day) * total + kDays - 1) / kDays + 1;
        const std::string date = DayOf(day);
        char busnbr[16];
        std::snprintf(busnbr, sizeof busnbr, "%s%06lld", date.substr(2).c_str(), static_cast<long long>(seq));
        const Owner& o = owners[done % 5];
        const std::string state = states[(done / 5) % 10];
        kvt::Row fields;
        fields["TRSUSE"] = "货款";
        fields["REVBNK"] = "启明银行深圳分行";
        fields["OPRMOD"] = "3";
        kvt::Row b;
        b["BUSNBR"] = busnbr;
        b["CLTNBR"] = o.cltnbr;
        b["USRNBR"] = o.maker;
        b["OPRTYP"] = done % 7 == 0 ? "235" : "202";
        b["USECOD"] = "AP14";
        b["BUSSTA"] = state;
        b["REQDAT"] = date;
        b["REQTIM"] = "093000";
        b["TRSAMT"] = std::to_string(100 + done % 99991) + ".00";
        b["CCYNBR"] = "10";
        b["CLTACC"] = o.account;
        b["REVACC"] = "62220202001" + std::to_string(10000 + done % 4000);
        b["REVNAM"] = payees[done % 4];
        b["BNKTYP"] = o.bank;
        b["EXTTX2"] = "B" + std::to_string(done / 500);
        b["TRSUSE"] = "货款";
        b["OPRMOD"] = "3";
        b["IPUTYP"] = "0";
        b["STPCNT"] = "1";
        if (state != "AWAITING" && state != "CANCELLED") b["CHKDAT"] = date;
        if (state == "SENT" || state == "SUCCEEDED" || state == "FAILED") b["PAYDAT"] = date;
        b["FIELDS"] = kvt::EncodeRecord(fields);
        tx->Insert(kvt::Table::Business, b);
      }
      tx->Commit();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "filled %lld businesses in %.1f s (%.0f/s)\n", static_cast<long long>(total), seconds,
                 static_cast<double>(total) / seconds);
  }

  std::filesystem::path dir_;
  std::unique_ptr<kvt::SqliteStore> store_;
  std::unique_ptr<kvt::TreasuryServer> server_;
  std::string error_;
};

QLIniPlus Criteria(const std::string& lines) {
  QLIniPlus p;
  p.FromString("[APPAYQRYX]\n" + lines + "\n");
  return p;
}

// Runs one query per iteration; `request` is sent as it is.
void Run(benchmark::State& state, const std::string& usrnbr, const QLIniPlus& request) {
  Harness& harness = Harness::Get();
  if (!harness.Error().empty()) return state.SkipWithError(harness.Error().c_str());
  Client client(harness.Port());
  if (!client.Login(usrnbr)) return state.SkipWithError("login failed");
  int64_t rows = 0;
  for (auto _ : state) {
    QLIniPlus reply = client.Send("APPAYQR1", request);
    if (reply.GetValue("SYCOMRETZ", "ERRCOD") != "0000000") return state.SkipWithError("APPAYQR1 failed");
    rows = reply.GetRecordCount("APPAYINFZ");
    state.counters["total"] = QLString(reply.GetValue("APCONTRSY", "CONTOT")).ToIntDef(0);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

const std::string kOneDay = "BEGDAT=" + DayOf(kQueryDay) + " ;ENDDAT=" + DayOf(kQueryDay) + " ;DATTYP=1";

void FirstPageOfOneDay(benchmark::State& state) { Run(state, "K100001", Criteria(kOneDay)); }

void MembersFirstPageOfOneDay(benchmark::State& state) { Run(state, "K101001", Criteria(kOneDay)); }

// The 50th page of the day: the continuation of the 49th sent back, as the
// window's paging loop does.
void LaterPageOfOneDay(benchmark::State& state) {
  Harness& harness = Harness::Get();
  Client client(harness.Port());
  if (!client.Login("K100001")) return state.SkipWithError("login failed");
  QLIniPlus request = Criteria(kOneDay);
  for (int page = 1; page < 50; ++page) {
    QLIniPlus reply = client.Send("APPAYQR1", request);
    QLProperty next;
    if (!reply.GetRecord("APCONTRSY", 0, next)) return state.SkipWithError("the day has fewer than 50 pages");
    request.SetRecord("APCONTRSY", next, 0);
  }
  Run(state, "K100001", request);
}

// A week of the head office's payments in process between two amounts, at
// one bank type, to a payee whose name holds a word.
void AdvancedQuery(benchmark::State& state) {
  Run(state, "K100001",
      Criteria("BEGDAT=" + DayOf(kQueryDay) + " ;ENDDAT=" + DayOf(kQueryDay + 6) +
               " ;DATTYP=1 ;TRSSTU=1 ;MINAMT=1000 ;MAXAMT=50000 ;BNKTYP=QOR ;REVNAM=鹏城 ;OPRTYP=202"));
}

// The same week by approval date.
void ByApprovalDate(benchmark::State& state) {
  Run(state, "K100001",
      Criteria("BEGDAT=" + DayOf(kQueryDay) + " ;ENDDAT=" + DayOf(kQueryDay + 6) + " ;DATTYP=2 ;TRSSTU=2"));
}

}  // namespace

BENCHMARK(FirstPageOfOneDay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(LaterPageOfOneDay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(MembersFirstPageOfOneDay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(AdvancedQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(ByApprovalDate)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
