// The batch payment window with the largest batch a file may hold (9,999
// rows):
//   BatchImport/csv|xlsx|xls  TPayBatchFrm::ImportFile: the load through the
//                             file manager, the amount check and the code
//                             completion of every row, the rows into the list
//   LoadXlsxModule            the load alone, for the ratio below
//   LoadXlsxOpenpyxl          python3-openpyxl reading the same .xlsx
//                             (read-only mode, every cell), its own clock
//   CounterImport             kvcounter --headless: start, login, import
//   CounterImportAndSubmit    the same and the submission ("APCKRPAY", the
//                             confirmation, "APPAYSAV") to the demo server;
//                             the difference of the two is the submission
// The files are made once, in a temporary folder, by our own writers.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "fileio/TFileManage.h"
#include "payment/TPayBatchFrm.h"
#include "platform/Library.h"
#include "session/ModuleGlobals.h"

namespace {

constexpr int kRows = 9999;

std::string BuildFolder() {
  // bench executables live in build/bin/bench.
  return (std::filesystem::canonical("/proc/self/exe").parent_path() / "../..").lexically_normal().string();
}

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct TSetup {
  QLLibrary Excel, FileManage;
  std::unique_ptr<TFileManage> Files;
  std::string Dir;

  TSetup() {
    const std::string libs = BuildFolder() + "/lib";
    if (!Excel.Open(libs + "/libQLExcel.so") || !FileManage.Open(libs + "/libFileManage.so"))
      throw std::runtime_error("build the reference libraries first: " + Excel.Error() + FileManage.Error());
    Files = std::make_unique<TFileManage>(FileManage.Handle(), Excel.Handle());
    Globals().FileManage = Files.get();
    std::string pattern = (std::filesystem::temp_directory_path() / "kvbatchbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Dir = pattern;
    QLPropertyVector rows;
    const char* payers[] = {"755912345610101", "4000021209200123456"};
    for (int i = 0; i < kRows; ++i) {
      const QLString n = QLString::FromInt(i + 1);
      QLProperty r;
      r["SQRNBR"] = n;
      r["REFNBR"] = "B" + n;
      r["CLTACC"] = payers[i % 2];
      r["CCYNBR"] = "10";
      r["TRSAMT"] = QLString::FromInt(1 + i / 100) + "." + QLString::FromInt(10 + i % 90);
      r["PAYTYP"] = "1";
      r["TRSUSE"] = "GOODS " + n;
      r["REVACC"] = "62220200" + QLString::FromInt(10000000 + i);
      r["REVNAM"] = "PAYEE COMPANY " + n;
      r["REVBNK"] = "ICBC SHENZHEN BRANCH";
      r["BNKTYP"] = "ICB";
      rows.push_back(r);
    }
    for (const char* ext : {".csv", ".xlsx", ".xls"}) Files->SaveFile(Path(ext), "PAYLIST", rows);
    // The demo installation pays from inner accounts too: its format.
    Files->SaveFile(Dir + "/demo.xlsx", "INNER_PAYLIST", rows);
  }
  ~TSetup() {
    Globals().FileManage = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
  }
  std::string Path(const char* ext) const { return Dir + "/payments" + ext; }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

void BM_BatchImport(benchmark::State& state, const char* ext) {
  TSetup& s = Setup();
  TPayBatchFrm window;
  for (auto _ : state) {
    if (window.ImportFile(s.Path(ext)) != kRows) state.SkipWithError("wrong row count");
    state.PauseTiming();
    window.btnClearClick();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_BatchImport, csv, ".csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BatchImport, xlsx, ".xlsx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BatchImport, xls, ".xls")->Unit(benchmark::kMillisecond);

void BM_LoadXlsxModule(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    QLPropertyVector rows;
    QLProperty header;
    s.Files->LoadFile(s.Path(".xlsx"), "PAYLIST", rows, header);
    if (rows.size() != static_cast<size_t>(kRows)) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_LoadXlsxModule)->Unit(benchmark::kMillisecond);

// openpyxl's time for opening the workbook and reading every cell of every
// sheet, measured inside python so that its start-up does not count.
void BM_LoadXlsxOpenpyxl(benchmark::State& state) {
  TSetup& s = Setup();
  const std::string script = s.Dir + "/load.py";
  std::ofstream(script) << "import sys, time, openpyxl\n"
                           "t = time.perf_counter()\n"
                           "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                           "cells = sum(1 for sheet in book.worksheets for row in sheet.iter_rows(values_only=True)"
                           " for value in row)\n"
                           "print(time.perf_counter() - t, cells)\n";
  for (auto _ : state) {
    // The system's python, where the distribution's openpyxl is installed.
    const char* python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = std::string(python) + " '" + script + "' '" + s.Path(".xlsx") + "'";
    FILE* out = popen(command.c_str(), "r");
    double seconds = -1;
    long cells = 0;
    if (out == nullptr || fscanf(out, "%lf %ld", &seconds, &cells) != 2 || pclose(out) != 0 || seconds < 0) {
      state.SkipWithError("python3 with openpyxl is needed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_LoadXlsxOpenpyxl)->UseManualTime()->Unit(benchmark::kMillisecond);

// kvcounter with its own demo server and installation, a script of `steps`.
void RunCounter(benchmark::State& state, const std::string& steps) {
  TSetup& s = Setup();
  const std::string script = s.Dir + "/run.kvs";
  std::ofstream(script) << "open 2\nfile " << s.Dir << "/demo.xlsx\nclick btnFileInput\n" << steps;
  for (auto _ : state) {
    const std::string command = "'" + BuildFolder() + "/bin/kvcounter' --headless --script '" + script +
                                "' --install '" + s.Dir + "/install' >'" + s.Dir + "/out.txt' 2>&1";
    const double start = Seconds();
    const int status = std::system(command.c_str());
    state.SetIterationTime(Seconds() - start);
    if (status != 0) {
      state.SkipWithError("kvcounter failed; see its output");
      break;
    }
  }
}

void BM_CounterImport(benchmark::State& state) { RunCounter(state, ""); }
BENCHMARK(BM_CounterImport)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_CounterImportAndSubmit(benchmark::State& state) { RunCounter(state, "click btnApply\nclick btnOK\n"); }
BENCHMARK(BM_CounterImportAndSubmit)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
