// The payment query window's list fill with 10,000 businesses, in its
// three steps and whole:
//   ReplyParse      the reply's XML form read into a packet (what TQLCom does
//                   with each page; here the 10,000 records in one page)
//   DisplayNames    the names of every code of every business (each distinct
//                   code looked up once, business/CodeNames.cpp)
//   ListFill        the records into the list view model
//   Whole           the three in turn: reply text -> list
// The system parameters come from the reference system command library, as
// in the counter; no server, no window system.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "controls/ListView.h"
#include "core/QLIniPlus.h"
#include "hostlibs/sysc/SysCmdClient.h"
#include "payment/BusinessPages.h"
#include "payment/TQueryBusinessFrm.h"
#include "platform/Library.h"
#include "session/ModuleGlobals.h"
#include "session/SysCmdWrapper.h"
#include "session/SysProperty.h"

namespace {

// The size of the one reply page; every benchmark below checks its row count against it.
constexpr int kRows = 10000;

// Resolves the running executable's real path and goes two folders up; the reference libraries are
// looked for in its "lib" folder.
std::string BuildFolder() {
  return (std::filesystem::canonical("/proc/self/exe").parent_path() / "../..").lexically_normal().string();
}

// Builds one parameter section as text, one line per code; for example Group("APPAYTYP", {{"1",
// …}}) gives "[APPAYTYP]\r\n" and then "PamPamSub=1 ;PamPamNam=" with the text and "\r\n".
std::string Group(const char* name, std::initializer_list<std::pair<const char*, const char*>> params) {
  std::string out = std::string("[") + name + "]\r\n";
  for (const auto& [code, text] : params) out += std::string("PamPamSub=") + code + " ;PamPamNam=" + text + "\r\n";
  return out;
}

// Shared by all benchmarks: opens the two libraries, puts the wrappers into Globals() for the
// code-name lookups, fills the parameter tables and builds the reply text once.
struct TSetup {
  QLLibrary Sysc, Crypt;
  std::unique_ptr<TSysCmdClient> Client;
  std::unique_ptr<TSysCmdWrapper> SysCmd;
  std::unique_ptr<TSysProperty> SysProperty;
  QLString Reply;

  TSetup() {
    const std::string libs = BuildFolder() + "/lib";
    // The exception leaves the constructor of the static in Setup(), so the first benchmark that
    // touches it fails.
    if (!Sysc.Open(libs + "/libQLSysCmd.so") || !Crypt.Open(libs + "/libQLCrypt.so"))
      throw std::runtime_error("build the reference libraries first: " + Sysc.Error() + Crypt.Error());
    Client = std::make_unique<TSysCmdClient>(Sysc.Handle());
    SysCmd = std::make_unique<TSysCmdWrapper>(Sysc.Handle());
    Globals().SysCmd = SysCmd.get();
    SysProperty = std::make_unique<TSysProperty>("KVPayment", Crypt.Handle());
    Globals().SysProperty = SysProperty.get();
    // The groups hold every code the rows use: the four OPTSTU states, OPRTYP 202, both BNKCOD
    // values, OPRMOD 3, PAYTYP 1 and the STACOD values; currency 10 is in PubParam below.
    Client->SetTable("SysProp::SysParam",
                     Group("APOPTSTU", {{"PP", "待审批"}, {"FS", "支付成功"}, {"FF", "支付失败"}, {"CC", "已撤销"}}) +
                         Group("APOPRTY3", {{"202", "对外支付"}, {"204", "集团内部调拨"}}) +
                         Group("APBNKTYP", {{"QOR", "启明银行"}, {"ICB", "中国工商银行"}}) +
                         Group("APOPRMOD", {{"1", "手工"}, {"3", "银企直连"}}) +
                         Group("APPAYTYP", {{"1", "转账"}, {"2", "电汇"}}) +
                         Group("DCSTACOD", {{"0", "待发送"}, {"3", "成功"}, {"4", "失败"}}));
    Client->SetTable("SysProp::PubParam", "[SYCYNO]\r\nCcyCcyNbr=10 ;CcyCcyNam=人民币\r\n");
    const char* states[] = {"PP", "FS", "FF", "CC"};
    // Paired with states by i % 4, so each "CC" row gets an empty STACOD.
    const char* links[] = {"0", "3", "4", ""};
    QLIniPlus reply;
    for (int i = 0; i < kRows; ++i) {
      // Business numbers run from 260305000000 to 260305009999, all distinct.
      const QLString n = QLString::FromInt(260305000000LL + i);
      QLProperty r;
      r["BUSNBR"] = n;
      // Odd rows pay from the first account at QOR and even rows from the second at ICB.
      r["CLTACC"] = i % 2 ? "755912345610101" : "4000021209200123456";
      r["CLACNM"] = "科维集团有限公司";
      r["BNKCOD"] = i % 2 ? "QOR" : "ICB";
      r["CCYNBR"] = "10";
      r["TRSAMT"] = QLString::FromInt(1 + i) + ".50";
      r["TRSUSE"] = "货款";
      r["OPTSTU"] = states[i % 4];
      r["STACOD"] = links[i % 4];
      r["OPRTYP"] = "202";
      r["OPRMOD"] = "3";
      r["PAYTYP"] = "1";
      r["REVACC"] = "62220200" + QLString::FromInt(10000000 + i);
      r["REVNAM"] = "深圳市华南贸易有限公司";
      r["REVBNK"] = "启明银行深圳分行";
      r["REQDAT"] = "20260305";
      r["USRNAM"] = "张伟";
      reply.SetRecord("APPAYINFZ", r, i);
    }
    // Only the XML text is kept, so each Parsed() call parses it anew.
    Reply = reply.ToXml();
  }
  // Each global pointer is cleared before the object it points to is destroyed.
  ~TSetup() {
    Globals().SysProperty = nullptr;
    SysProperty.reset();
    Globals().SysCmd = nullptr;
  }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

// One full parse of the reply, returning its APPAYINFZ records; this is what BM_ReplyParse times.
QLPropertyVector Parsed() {
  QLIniPlus packet;
  packet.FromXml(Setup().Reply);
  return packet.GetSection("APPAYINFZ");
}

void BM_ReplyParse(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    QLPropertyVector records = Parsed();
    if (records.size() != static_cast<size_t>(kRows)) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_ReplyParse)->Unit(benchmark::kMillisecond);

void BM_DisplayNames(benchmark::State& state) {
  const QLPropertyVector parsed = Parsed();
  for (auto _ : state) {
    // AddBusinessDisplayNames changes the records in place, so each iteration gets a fresh copy,
    // and making the copy is not timed.
    state.PauseTiming();
    QLPropertyVector records = parsed;
    state.ResumeTiming();
    AddBusinessDisplayNames(records);
    // Record 1 has state "FS", so an empty C_OPTSTU means no lookup took place.
    if (records[1].GetValue("C_OPTSTU").empty()) state.SkipWithError("no names");
  }
}
BENCHMARK(BM_DisplayNames)->Unit(benchmark::kMillisecond);

void BM_ListFill(benchmark::State& state) {
  // Parsed() runs Setup(), so the globals are in place before the window is built, and only
  // SetRows is timed.
  QLPropertyVector records = Parsed();
  AddBusinessDisplayNames(records);
  TQueryBusinessFrm window;  // the list with the window's columns
  for (auto _ : state) {
    window.lvResult.SetRows(records);
    if (window.lvResult.RowCount() != kRows) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_ListFill)->Unit(benchmark::kMillisecond);

// Called before the window is built so that the globals exist first.
void BM_Whole(benchmark::State& state) {
  Setup();
  TQueryBusinessFrm window;
  for (auto _ : state) {
    QLPropertyVector records = Parsed();
    AddBusinessDisplayNames(records);
    window.lvResult.SetRows(records);
    if (window.lvResult.RowCount() != kRows) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_Whole)->Unit(benchmark::kMillisecond);

}  // namespace
