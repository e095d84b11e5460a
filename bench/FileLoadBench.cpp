// Loads of a 9,999-row batch payment file (format "PAYLIST", every column
// filled) as .csv, .xlsx and .xls through the module's file manager object
// and the reference libraries, each beside the raw library underneath on
// the same bytes, so the ratio shows what the module and the libraries add:
//   CSV   a plain scan of the bytes for separators and line ends
//   xlsx  minizip inflating the sheet and shared strings, pugixml parsing them
//   xls   FreeXL opening the file and fetching every cell
// and the .xlsx beside openpyxl too (bench/openpyxl-load.py, its CPU time).
// The run ends with the ratios of each pair.
// The files are made once, in a temporary folder, by our own writers.
#include <benchmark/benchmark.h>
#include <freexl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

#include "bench/BaselineRatios.h"
#include "core/TException.h"
#include "fileio/FileFunctions.h"
#include "fileio/TFileManage.h"
#include "hostlibs/excel/XlsxReader.h"
#include "platform/Library.h"

namespace {

constexpr int kRows = 9999;

// Resolving /proc/self/exe makes the path independent of the working directory; it exists only on
// Linux.
std::string LibraryFolder() {
  // bench executables live in build/bin/bench, the libraries in build/lib.
  return (std::filesystem::canonical("/proc/self/exe").parent_path() / "../../lib").lexically_normal().string();
}

// Opens both libraries first, because TFileManage is built on their handles, then writes the same
// rows as three files in a fresh temporary folder.
struct TSetup {
  QLLibrary Excel, FileManage;
  std::unique_ptr<TFileManage> Files;
  std::string Dir;

  TSetup() {
    std::string libs = LibraryFolder();
    // With || a failed Excel open skips the second Open, so only the first error text may be set.
    if (!Excel.Open(libs + "/libQLExcel.so") || !FileManage.Open(libs + "/libFileManage.so"))
      throw std::runtime_error("build the reference libraries first: " + Excel.Error() + FileManage.Error());
    Files = std::make_unique<TFileManage>(FileManage.Handle(), Excel.Handle());
    // mkdtemp replaces the XXXXXX in place in the string's own buffer; Dir then takes the
    // resulting name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kvfilebench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    Dir = pattern;
    QLPropertyVector rows;
    for (int i = 1; i <= kRows; ++i) {
      QLString n = QLString::FromInt(i);
      QLProperty r;
      // Every PAYLIST column is first filled with its field name plus the row number, such as "X7"
      // for row 7. Five fields are then overwritten. For row 7, CLTACC becomes "0755912345610007"
      // and TRSAMT becomes "7.50".
      for (const TFileColumn& column : Files->Columns("PAYLIST")) r[column.Field] = column.Field + n;
      r["CLTACC"] = "0755" + QLString::FromInt(912345610000LL + i);
      r["TRSAMT"] = n + ".50";
      r["REVNAM"] = "深圳市某某科技有限公司" + n;
      r["REVBNK"] = "招商银行深圳分行营业部";
      r["TRSUSE"] = "货款 2009年第" + n + "期";
      rows.push_back(r);
    }
    // All three formats hold identical rows, so the loaders compare on equal content.
    for (const char* ext : {".csv", ".xlsx", ".xls"}) Files->SaveFile(Path(ext), "PAYLIST", rows);
  }
  // The error_code overload keeps the destructor from throwing if removal fails.
  ~TSetup() {
    std::error_code ignored;
    std::filesystem::remove_all(Dir, ignored);
  }
  std::string Path(const char* ext) const { return Dir + "/payments" + ext; }
};

// Each benchmark calls this before its timed loop, so building the files on first use stays out of
// the timings.
TSetup& Setup() {
  static TSetup setup;
  return setup;
}

void LoadThroughModule(benchmark::State& state, const char* ext) {
  TSetup& s = Setup();
  for (auto _ : state) {
    QLPropertyVector rows;
    QLProperty header;
    s.Files->LoadFile(s.Path(ext), "PAYLIST", rows, header);
    // SkipWithError does not end the loop; it only marks the result as an error.
    if (rows.size() != static_cast<size_t>(kRows)) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  // Bytes per second are based on the file's size on disk for that format.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(s.Path(ext))));
}

void BM_LoadCsv(benchmark::State& state) { LoadThroughModule(state, ".csv"); }
void BM_LoadXlsx(benchmark::State& state) { LoadThroughModule(state, ".xlsx"); }
void BM_LoadXls(benchmark::State& state) { LoadThroughModule(state, ".xls"); }

void BM_RawCsvByteScan(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    QLString text;
    ReadFromFile(s.Path(".csv"), text, "rb");
    size_t separators = 0, lines = 0;
    // kRows + 1 line ends means a header line plus one line per row, each ended by '\n'.
    for (char c : text) {
      separators += c == ',';
      lines += c == '\n';
    }
    if (lines != static_cast<size_t>(kRows) + 1) state.SkipWithError("wrong line count");
    benchmark::DoNotOptimize(separators);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawXlsxMinizipPugixml(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    size_t rows = 0;
    // Both parts are inflated and parsed, so both costs are timed. The shared strings have no
    // worksheet root, so only the sheet contributes rows.
    for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
      // Parsing in place uses xml's own buffer, which therefore must outlive doc; both live in
      // this scope.
      std::string xml = ReadZipEntry(s.Path(".xlsx"), part);
      pugi::xml_document doc;
      if (!doc.load_buffer_inplace(xml.data(), xml.size())) state.SkipWithError("XML does not parse");
      for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
        (void)row;
        ++rows;
      }
    }
    if (rows != static_cast<size_t>(kRows) + 1) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawXlsFreeXl(benchmark::State& state) {
  TSetup& s = Setup();
  for (auto _ : state) {
    const void* handle = nullptr;
    if (freexl_open(s.Path(".xls").c_str(), &handle) != FREEXL_OK) state.SkipWithError("FreeXL cannot open");
    freexl_select_active_worksheet(handle, 0);
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Every cell is fetched; summing the text lengths of shared-string cells keeps the fetches
    // from being optimised away.
    freexl_worksheet_dimensions(handle, &rows, &columns);
    size_t text = 0;
    for (unsigned int r = 0; r < rows; ++r)
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue cell;
        freexl_get_cell_value(handle, r, c, &cell);
        if (cell.type == FREEXL_CELL_SST_TEXT) text += std::strlen(cell.value.text_value);
      }
    freexl_close(handle);
    if (rows != static_cast<unsigned>(kRows) + 1) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// openpyxl reading the same .xlsx, its own CPU time (start-up excluded).
void BM_LoadXlsxOpenpyxl(benchmark::State& state) {
  TSetup& s = Setup();
  // Prefers /usr/bin/python3 and otherwise leaves the lookup to the shell's PATH.
  const char* python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // stderr is discarded; the script's first stdout line is parsed as seconds and a cell count.
  const std::string command =
      std::string(python) + " '" + KV_BENCH_SCRIPTS + "/openpyxl-load.py' '" + s.Path(".xlsx") + "' 2>/dev/null";
  for (auto _ : state) {
    FILE* out = popen(command.c_str(), "r");
    char line[256] = {};
    bool read = out != nullptr && std::fgets(line, sizeof line, out) != nullptr;
    int status = out != nullptr ? pclose(out) : -1;
    double seconds = -1;
    long cells = 0;
    // 16 is the length of the compared literal.
    if (read && std::strncmp(line, "openpyxl missing", 16) == 0) {
      state.SkipWithError("openpyxl missing");
      break;
    }
    // Any missing line, nonzero exit, unparsable line or non-positive time skips the benchmark, so
    // SetIterationTime only receives a positive value.
    if (!read || status != 0 || std::sscanf(line, "%lf %ld", &seconds, &cells) != 2 || seconds <= 0) {
      state.SkipWithError("python3 cannot run bench/openpyxl-load.py");
      break;
    }
    // The script's own reported time replaces the wall time, which keeps interpreter start-up out
    // of the result; this needs UseManualTime at registration.
    state.SetIterationTime(seconds);
  }
}

BENCHMARK(BM_LoadCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawCsvByteScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawXlsxMinizipPugixml)->Unit(benchmark::kMillisecond);
// Iterations(3) and UseManualTime give this run the name suffix "/iterations:3/manual_time", which
// must match the baseline name in main.
BENCHMARK(BM_LoadXlsxOpenpyxl)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadXls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawXlsFreeXl)->Unit(benchmark::kMillisecond);

}  // namespace

// false pairs report baseline time divided by reader time, which is the speed share; the true pair
// reports the reader's time over openpyxl's.
int main(int argc, char** argv) {
  return RunWithBaselines(
      argc, argv,
      {{"BM_LoadCsv", "BM_RawCsvByteScan", "CSV import: speed share of a byte scan", false},
       {"BM_LoadXlsx", "BM_RawXlsxMinizipPugixml", "xlsx load: speed share of minizip+pugixml", false},
       {"BM_LoadXlsx", "BM_LoadXlsxOpenpyxl/iterations:3/manual_time", "xlsx load: time share of openpyxl's", true},
       {"BM_LoadXls", "BM_RawXlsFreeXl", "xls load: speed share of FreeXL", false}});
}
