// The approval window with 10,000 pending businesses, as the approver uses
// it: kvcounter --headless against a demo server (pages of 1,000) whose
// store K100001 filled through "APPAYSAV" (kvtool, batches of 500).
//   Open            start, login, open command 3 (the baseline)
//   Query           the same and the query: every page of "APAUTQRY", the
//                   display names of every record, the list filled
//   QueryAndCheck   the same, the first 5,000 checked (btnTopSelect), their
//                   duplicate check "APCKRPA1" and the confirmation's text
//                   (cancelled: nothing is decided)
// The differences are the window's share. Each run is a whole kvcounter
// process, timed by our own clock.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "host/DemoServer.h"
#include "host/TempFolder.h"

namespace {

constexpr int kBusinesses = 10000;
constexpr int kBatch = 500;

std::string BuildFolder() {
  return (std::filesystem::canonical("/proc/self/exe").parent_path() / "../..").lexically_normal().string();
}

std::string SourceFolder() {
  const char* source = std::getenv("KV_SOURCE_DIR");
  return source != nullptr ? source : (std::filesystem::path(BuildFolder()) / "..").lexically_normal().string();
}

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A server filled once for every benchmark of the run.
struct THarness {
  std::unique_ptr<TTempFolder> Work;
  std::unique_ptr<TDemoServer> Server;

  static THarness& Get() {
    static THarness harness;
    return harness;
  }

  THarness() {
    Work = std::make_unique<TTempFolder>("kv-approval-bench");
    TDemoServer::TOptions options;
    options.Program = BuildFolder() + "/bin/kvtreasury";
    options.DataDir = SourceFolder() + "/data";
    options.WorkDir = Work->Path();
    options.PageSize = 1000;
    Server = std::make_unique<TDemoServer>(options);
    const std::string password =
        DemoSeedPassword(std::filesystem::path(SourceFolder()) / "data/demo/operators.csv", "K100001");
    const double start = Seconds();
    for (int first = 0; first < kBusinesses; first += kBatch) {
      const std::string packet = (Work->Path() / "batch.txt").string();
      std::ofstream out(packet, std::ios::binary);
      out << "[SYCOMSRCX]\r\nUSECOD=AP14\r\n[APPAYSAVX]\r\n";
      for (int i = first; i < first + kBatch; ++i)
        out << "RECNUM=" << (i - first + 1) << " ;CLTACC=755912345610101 ;CCYNBR=10 ;TRSAMT=" << (100 + i % 900)
            << "." << (10 + i % 90) << " ;REVACC=62220200" << (10000000 + i) << " ;REVNAM=PAYEE " << i
            << " ;REVBNK=ICBC ;OPRTYP=202 ;OPRMOD=3 ;TRSUSE=GOODS\r\n";
      out.close();
      const std::string command = "KV_PASSWORD='" + password + "' '" + BuildFolder() + "/bin/kvtool' send --server " +
                                  Server->Url() + " --user K100001 APPAYSAV '" + packet + "' >/dev/null";
      if (std::system(command.c_str()) != 0) throw std::runtime_error("kvtool send APPAYSAV failed");
    }
    std::fprintf(stderr, "filled %d pending businesses in %.1f s\n", kBusinesses, Seconds() - start);
  }
};

// kvcounter with the steps of the approver after "open 3".
void RunCounter(benchmark::State& state, const std::string& steps) {
  THarness& harness = THarness::Get();
  const std::filesystem::path dir = harness.Work->Path();
  const std::string script = (dir / "approve.kvs").string();
  std::ofstream(script) << "login K100002\nopen 3\n" << steps;
  for (auto _ : state) {
    const std::string command = "'" + BuildFolder() + "/bin/kvcounter' --headless --script '" + script +
                                "' --server " + harness.Server->Url() + " --install '" + (dir / "install").string() +
                                "' >'" + (dir / "out.txt").string() + "' 2>&1";
    const double start = Seconds();
    const int status = std::system(command.c_str());
    state.SetIterationTime(Seconds() - start);
    if (status != 0) state.SkipWithError("kvcounter failed; see its output");
  }
}

void BM_Open(benchmark::State& state) { RunCounter(state, ""); }
BENCHMARK(BM_Open)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_Query(benchmark::State& state) { RunCounter(state, "click btnQuery\n"); }
BENCHMARK(BM_Query)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_QueryAndCheck(benchmark::State& state) {
  RunCounter(state, "click btnQuery\nclick btnTopSelect\nclick btnDeal\nclick btnCancel\n");
}
BENCHMARK(BM_QueryAndCheck)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
