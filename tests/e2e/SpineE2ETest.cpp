// The module's own services as its windows call them, in a host's set-up
// against the demo treasury server: system parameters fetched on demand,
// the account query through the common module, and paged lists. The
// module's parts are linked into the test as libKVPayment.so links them,
// and started through the same entry functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "comm/CommonModule.h"
#include "comm/PagedQuery.h"
#include "contracts/QLComObserver.h"
#include "core/CsvText.h"
#include "core/QLPropertyVector.h"
#include "core/TException.h"
#include "host/CounterSession.h"
#include "host/DemoInstallation.h"
#include "host/DemoServer.h"
#include "host/ServiceLibraries.h"
#include "host/TempFolder.h"
#include "module/ModuleEntry.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/Library.h"
#include "session/SysProperty.h"

namespace {

// The transaction codes the communication library sent, in order.
struct TSentCodes {
  std::mutex Lock;
  std::vector<std::string> Codes;

  static void QL_STDCALL Observe(void* context, int event, const char* code, const char*, int) {
    auto* self = static_cast<TSentCodes*>(context);
    if (event != kQLComObserveSend) return;
    std::lock_guard<std::mutex> guard(self->Lock);
    self->Codes.emplace_back(code != nullptr ? code : "");
  }
  size_t Count(const std::string& code) {
    std::lock_guard<std::mutex> guard(Lock);
    size_t n = 0;
    for (const std::string& c : Codes) n += c == code;
    return n;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(Lock);
    Codes.clear();
  }
};

// Accounts of the demo seed whose customer is one of `customers`.
size_t SeedAccounts(const std::string& csv, const std::set<std::string>& customers) {
  std::ifstream in(csv, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  TCsvReadOptions options;
  options.CommentLines = true;
  int cltnbr = -1;
  size_t count = 0;
  QLString error;
  EXPECT_TRUE(ReadCsv(
      text.str(),
      [&](TCsvRecord& fields) {
        if (cltnbr < 0) {
          for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == "CLTNBR") cltnbr = static_cast<int>(i);
          return cltnbr >= 0;
        }
        if (static_cast<int>(fields.size()) > cltnbr && customers.count(fields[static_cast<size_t>(cltnbr)])) ++count;
        return true;
      },
      error, options))
      << error;
  return count;
}

class SpineE2ETest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    build_ = std::getenv("KV_BUILD_DIR");
    source_ = std::getenv("KV_SOURCE_DIR");
    work_ = new TTempFolder("kv-e2e-spine");
    // Pages of 5 records, so that the account list comes in several pages.
    server_ = new TDemoServer({build_ + "/bin/kvtreasury", source_ + "/data", work_->Path(), 5});
    TDemoInstallationOptions install;
    install.Root = work_->Path() / "install";
    install.SourceDir = source_;
    install.BuildDir = build_;
    install.ServerUrl = server_->Url();
    const TDemoInstallation installation = PrepareDemoInstallation(install);

    system_ = new THeadlessWindowSystem;
    libraries_ = new TServiceLibraries(build_ + "/lib");
    libraries_->SysCmd().LoadInstallConfig(installation.InstallConfig.string());
    static int mainWindow = 0;
    libraries_->RegisterMainWindow(&mainWindow, [](unsigned, uintptr_t, intptr_t) -> intptr_t { return 0; });
    libraries_->LendWindowSystem(*system_);
    libraries_->InitCommonModule();

    void* com = libraries_->Handle("Application.QLCom");
    auto setObserver = reinterpret_cast<QLComSetObserverFn>(GetProcAddressByName(com, "QLComSetObserver"));
    ASSERT_NE(setObserver, nullptr);
    sent_ = new TSentCodes;
    setObserver(&TSentCodes::Observe, sent_);

    session_ = new TCounterSession(com, libraries_->SysCmd());
    session_->SetServer(server_->Url());
    ASSERT_NO_THROW(ModuleInitModule(libraries_->SysCmdHandle()));
    ModuleSetAppHandle(&mainWindow);
    session_->Login(kDefaultDemoUser,
                    DemoSeedPassword(source_ + "/data/demo/operators.csv", kDefaultDemoUser));
  }
  static void TearDownTestSuite() {
    delete session_;
    delete server_;
    delete work_;
    // The module, the libraries and the window system they were lent stay
    // for the life of the process, as in a host.
  }
  void SetUp() override { sent_->Clear(); }

  static TSysProperty& SysProperty() {
    TSysProperty* p = ModuleSysProperty();
    if (p == nullptr) throw std::runtime_error("the module built no system properties");
    return *p;
  }

  static std::string build_, source_;
  static TTempFolder* work_;
  static TDemoServer* server_;
  static THeadlessWindowSystem* system_;
  static TServiceLibraries* libraries_;
  static TSentCodes* sent_;
  static TCounterSession* session_;
};

std::string SpineE2ETest::build_, SpineE2ETest::source_;
TTempFolder* SpineE2ETest::work_ = nullptr;
TDemoServer* SpineE2ETest::server_ = nullptr;
THeadlessWindowSystem* SpineE2ETest::system_ = nullptr;
TServiceLibraries* SpineE2ETest::libraries_ = nullptr;
TSentCodes* SpineE2ETest::sent_ = nullptr;
TCounterSession* SpineE2ETest::session_ = nullptr;

TEST_F(SpineE2ETest, SystemParametersAreFetchedFromTheServerOnceAndKept) {
  TSysProperty& p = SysProperty();
  // The demo installation is of the new client version, whose parameter
  // groups all come from the server when first asked for.
  p.Clear();
  EXPECT_EQ(p.GetSysParamValue("APINPSUM", "SUM"), "9999");
  const size_t fetched = sent_->Count("SYPAMPRJ");
  EXPECT_GE(fetched, 1u);
  EXPECT_EQ(p.GetSysParamValue("APINPSUM", "SUM"), "9999");
  EXPECT_EQ(sent_->Count("SYPAMPRJ"), fetched) << "the fetched group was not kept";
  EXPECT_FALSE(p.GetSysParamValue("APAUHRCD", "MAXNBR").empty());
  EXPECT_GT(sent_->Count("SYPAMPRJ"), fetched);
  // A group the server does not know is empty, not an error.
  EXPECT_EQ(p.GetSysParamValue("ZZNOSUCH", "SUM"), "");
  p.Init();
}

TEST_F(SpineE2ETest, AccountInformationThroughTheCommonModule) {
  TAccountQueryOptions options;
  options.UseCode = "AP01";
  QLProperty account = GetAccountInfo("743562187654", options);
  EXPECT_EQ(account.GetValue("ACTNAM"), "科维集团有限公司");
  EXPECT_EQ(account.GetValue("BLGBNK"), "BOC");
  EXPECT_EQ(account.GetValue("CLTNBR"), "K100");
  EXPECT_GE(sent_->Count("ACQRYACT"), 1u);

  // A member's account is the head office's business too.
  const QLProperty member = GetAccountInfo("755912345710101", options);
  EXPECT_EQ(member.GetValue("CLTNBR"), "K101");

  // An unknown account, and another customer's, are the same refusal: the
  // head office learns nothing of a company outside its group.
  for (const char* number : {"999999999999", "010912345910101"}) {
    SCOPED_TRACE(number);
    try {
      GetAccountInfo(number, options);
      ADD_FAILURE() << "an account was answered";
    } catch (const TException& e) {
      EXPECT_NE(std::string(e.what()).find("BLAPI06"), std::string::npos) << e.what();
    }
  }
}

TEST_F(SpineE2ETest, PagedListGathersEveryPage) {
  QLPropertyVector accounts;
  QLProperty query;
  CommQuerySection("ACQRYACT", "ACQRYACTX", "ACACTINFY", query, accounts);
  const size_t expected = SeedAccounts(source_ + "/data/demo/accounts.csv", {"K100", "K101", "K102"});
  ASSERT_GT(expected, 5u) << "the seed must hold more than one page of accounts";
  EXPECT_EQ(accounts.size(), expected);
  EXPECT_EQ(sent_->Count("ACQRYACT"), (expected + 4) / 5);
  std::set<std::string> distinct;
  for (const QLProperty& a : accounts) distinct.insert(std::string(a.GetValue("BACNBR")) + "/" + std::string(a.GetValue("ACTSEQ")));
  EXPECT_EQ(distinct.size(), expected) << "a page was repeated or skipped";
}

}  // namespace
