// Reading and writing a pending-approval list: 5,000 records of 30 fields,
// in both forms. Raw pugixml parsing of the same XML bytes and a byte scan
// of the same line-form bytes run in the same binary as the baselines, and
// the run ends with each reader's speed as a share of its baseline's, so
// our own overhead shows even on a loaded machine.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "bench/BaselineRatios.h"

#include "core/QLIniPlus.h"

namespace {

const QLIniPlus& PendingList() {
  static const QLIniPlus packet = [] {
    static const char* kKeys[30] = {"BUSNBR", "BUSMOD", "C_BUSMOD", "PAYACC", "PAYNAM", "PAYBNK", "REVACC",
                                    "REVNAM", "REVBNK", "REVADR", "TRSAMT", "CCYNBR", "C_CCYNBR", "EPTDAT",
                                    "EPTTIM", "NUSAGE", "BUSNAR", "OPRNBR", "OPRNAM", "OPTSTU", "C_OPTSTU",
                                    "RTNFLG", "ATHNBR", "CLTNBR", "CLTNAM", "STLCHN", "C_STLCHN", "BNKTYP",
                                    "BRDNBR", "YURREF"};
    QLIniPlus p;
    for (int r = 0; r < 5000; ++r) {
      for (int f = 0; f < 30; ++f) {
        std::string v = (f % 3 == 0) ? "深圳华南贸易" + std::to_string(r) : "V" + std::to_string(r * 31 + f);
        p.SetValue("APPAYINFZ", kKeys[f], v, r);
      }
    }
    p.SetValue("SYCOMRETZ", "ERRCOD", "0000000");
    return p;
  }();
  return packet;
}

const std::string& PendingXml() {
  static const std::string xml = PendingList().ToXml();
  return xml;
}

const std::string& PendingLine() {
  static const std::string line = PendingList().ToString();
  return line;
}

void BM_XmlRead(benchmark::State& state) {
  const std::string& xml = PendingXml();
  for (auto _ : state) {
    QLIniPlus p;
    p.FromXml(xml);
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

// The same reading with the packet's destruction kept out of the timing, to
// show how the cost splits between building and freeing the records.
void BM_XmlReadExcludingFree(benchmark::State& state) {
  const std::string& xml = PendingXml();
  for (auto _ : state) {
    auto* p = new QLIniPlus;
    p->FromXml(xml);
    state.PauseTiming();
    delete p;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void BM_XmlRawPugixmlParse(benchmark::State& state) {
  const std::string& xml = PendingXml();
  for (auto _ : state) {
    pugi::xml_document doc;
    auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void BM_XmlWrite(benchmark::State& state) {
  const QLIniPlus& p = PendingList();
  size_t bytes = 0;
  for (auto _ : state) {
    QLString xml = p.ToXml();
    bytes = xml.size();
    benchmark::DoNotOptimize(xml);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_LineRead(benchmark::State& state) {
  const std::string& line = PendingLine();
  for (auto _ : state) {
    QLIniPlus p;
    p.FromString(line);
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

// What any reader of the line form must do at least: look at every byte
// for the line ends and separators.
void BM_LineRawByteScan(benchmark::State& state) {
  const std::string& line = PendingLine();
  for (auto _ : state) {
    size_t separators = 0, lines = 0;
    for (char c : line) {
      separators += c == ';';
      lines += c == '\n';
    }
    benchmark::DoNotOptimize(separators);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}

void BM_LineWrite(benchmark::State& state) {
  const QLIniPlus& p = PendingList();
  size_t bytes = 0;
  for (auto _ : state) {
    QLString line = p.ToString();
    bytes = line.size();
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

BENCHMARK(BM_XmlRawPugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReadExcludingFree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineRawByteScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return RunWithBaselines(argc, argv,
                          {{"BM_XmlRead", "BM_XmlRawPugixmlParse", "XML read: speed share of raw pugixml", false},
                           {"BM_LineRead", "BM_LineRawByteScan", "line-form read: speed share of a byte scan", false}});
}
