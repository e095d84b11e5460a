// The payee look-up worker against the recording communication library:
// one worker at a time, the two query sequences, matches in order with
// their atoms freed, a window closed while its worker runs, the failure
// log, and rapid typing. Also the platform pieces it stands on: the global
// atom table, the named mutex and posted messages.
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "hostlibs/sysc/SysCmdClient.h"
#include "payment/QryRevThread.h"
#include "platform/Atom.h"
#include "platform/HeadlessWindowSystem.h"
#include "platform/NamedMutex.h"
#include "session/ModuleApplication.h"
#include "session/SysCmdWrapper.h"
#include "tests/business/TemplateTestSupport.h"
#include "tests/support/WaitFor.h"

namespace {

// What a window saw of its look-up. In the headless window system the sent
// matches arrive on the worker's thread, hence the lock.
struct TSeen {
  std::mutex Mutex;
  int Started = 0;
  std::vector<int> Finished;
  std::vector<TPayeeMatch> Matches;
  // When set, the first match waits here (holding the worker mid-run).
  std::shared_future<void> Hold;
  std::promise<void> Holding;
  bool HoldSignalled = false;

  void Attach(TPayeeLookup& lookup) {
    lookup.OnStarted = [this] {
      std::lock_guard<std::mutex> lock(Mutex);
      ++Started;
      Matches.clear();
    };
    lookup.OnMatch = [this](const TPayeeMatch& m) {
      std::shared_future<void> hold;
      {
        std::lock_guard<std::mutex> lock(Mutex);
        Matches.push_back(m);
        if (Hold.valid() && !HoldSignalled) {
          HoldSignalled = true;
          hold = Hold;
          Holding.set_value();
        }
      }
      if (hold.valid()) hold.wait();
    };
    lookup.OnFinished = [this](int n) {
      std::lock_guard<std::mutex> lock(Mutex);
      Finished.push_back(n);
    };
  }
  std::vector<std::string> Accounts() {
    std::lock_guard<std::mutex> lock(Mutex);
    std::vector<std::string> out;
    for (const TPayeeMatch& m : Matches) out.push_back(m.Source + ":" + m.Record.GetValue("OTHACC"));
    return out;
  }
};

// The window-test fixture (headless window system, session values, the
// recording communication library) plus a log folder, the module's
// critical section and a count of the global atoms.
class QryRevThreadTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    root_ = std::filesystem::temp_directory_path() /
            ("kv_qryrev_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    client_->SetValue("LocalFile.RootDir", root_.string());
    CreateModuleCriticalSection();
    atomsBefore_ = GlobalAtomCount();
  }

  void TearDown() override {
    EXPECT_TRUE(QryRevThread::WaitUntilIdle(60000));
    headless_->DeliverPostedMessages();
    EXPECT_TRUE(QryRevThread::WaitUntilIdle(60000));
    EXPECT_EQ(GlobalAtomCount(), atomsBefore_) << "atoms left behind";
    DeleteModuleCriticalSection();
    TemplateTest::TearDown();
    std::filesystem::remove_all(root_);
  }

  // Waits for every worker, then hands out what they posted.
  void Settle() {
    ASSERT_TRUE(QryRevThread::WaitUntilIdle(60000));
    headless_->DeliverPostedMessages();
  }

  static std::string Records(const std::string& section, const std::vector<std::string>& lines) {
    QLIniPlus packet;
    for (size_t i = 0; i < lines.size(); ++i) {
      QLProperty record;
      record.FromString(lines[i]);
      for (const auto& [k, v] : record) packet.SetValue(section, k, v, static_cast<int>(i));
    }
    return Reply("0000000", packet);
  }

  // The answer to InitThreadGlobalData, which the library takes from the
  // same queue as the replies.
  void AnswerInit() { Answer(""); }

  // One answer per call of a run of the ordinary sequence.
  void AnswerOrdinary(const std::string& inner, const std::string& account, const std::string& payee) {
    AnswerInit();
    Answer(Records("ACAMDQRYZ", {"ACTNBR=" + inner + " ;ACTNAM=内部户 ;CLTNBR=K101"}));
    Answer(Records("ACACTINFY", {"BACNBR=" + account + " ;ACTNAM=科维 ;BLGBNK=QOR ;OPNBNK=启明银行 ;ACTSEQ=1"}));
    Answer(Records("CICLTOTHY", {"OTHACC=" + payee + " ;OTHNAM=华南贸易 ;BNKTYP=ICB ;BRDNBR=102584000123"}));
  }

  std::vector<std::string> Codes() const {
    std::vector<std::string> out;
    for (const FakeComCall& c : fake_->calls) out.push_back(c.ordinal == 14 ? "init" : c.code);
    return out;
  }

  std::filesystem::path root_;
  size_t atomsBefore_ = 0;
  int window_ = 0, otherWindow_ = 0;  // their addresses serve as window handles
};

TEST_F(QryRevThreadTest, TheTwoSequencesHandEveryMatchInOrderAndFreeTheAtoms) {
  struct Case {
    const char* payType;
    std::vector<std::string> codes;
    std::vector<std::string> usecods;
    std::vector<std::string> matches;
  };
  const std::vector<Case> cases = {
      {"202", {"init", "ACAMDQRY", "ACQRYACT", "CIOTHLS1"}, {"AP01", "AP32", "AP14"},
       {"INN:90110001", "ACT:75591001", "OTH:62220202"}},
      {"232", {"init", "ACQRYACT", "CIOTHLS1"}, {"AP32", "AP31"}, {"ACT:75591001", "OTH:62220202"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payType);
    fake_->calls.clear();
    AnswerInit();
    if (std::string(c.payType) != "232")
      Answer(Records("ACAMDQRYZ", {"ACTNBR=90110001 ;ACTNAM=内部户 ;CLTNBR=K101"}));
    Answer(Records("ACACTINFY", {"BACNBR=75591001 ;ACTNAM=科维集团 ;BLGBNK=QOR ;OPNBNK=启明银行 ;ACTSEQ=1"}));
    Answer(Records("CICLTOTHY", {"OTHACC=62220202 ;OTHNAM=华南贸易 ;OTHBNK=工行 ;BNKTYP=ICB ;BRDNBR=102584000123"}));
    TSeen seen;
    TPayeeLookup lookup;
    seen.Attach(lookup);
    ASSERT_TRUE(lookup.Start(&window_, c.payType, "1234", "华南贸易", "K101"));
    Settle();
    EXPECT_EQ(Codes(), c.codes);
    for (size_t i = 0; i < c.usecods.size(); ++i) {
      QLIniPlus sent = Sent(i + 1);
      EXPECT_EQ(sent.GetValue("SYCOMSRCX", "USECOD"), c.usecods[i]) << c.codes[i + 1];
    }
    QLIniPlus payees = Sent(c.codes.size() - 1);
    EXPECT_EQ(payees.GetValue("CIOTHLSTX", "OTHACC"), "1234");
    EXPECT_EQ(payees.GetValue("CIOTHLSTX", "OTHNAM"), "华南贸易");
    EXPECT_EQ(payees.GetValue("CIOTHLSTX", "OTHCLT"), "K101");
    EXPECT_EQ(payees.GetValue("CIOTHLSTX", "QRYFLG"), "Y");
    EXPECT_EQ(seen.Accounts(), c.matches);
    EXPECT_EQ(seen.Started, 1);
    EXPECT_EQ(seen.Finished, std::vector<int>{static_cast<int>(c.matches.size())});
    // The record carries the saved-payee keys, the GBK text intact.
    const TPayeeMatch& payee = seen.Matches.back();
    EXPECT_EQ(payee.Record.GetValue("OTHNAM"), "华南贸易");
    EXPECT_EQ(payee.Record.GetValue("BRDNBR"), "102584000123");
    EXPECT_EQ(payee.Record.GetValue("SRCTYP"), "");
    EXPECT_EQ(seen.Matches[seen.Matches.size() - 2].Record.GetValue("BNKTYP"), "QOR");  // the account's bank
    EXPECT_EQ(GlobalAtomCount(), atomsBefore_);
  }
}

TEST_F(QryRevThreadTest, FewerThanFourCharactersStartNothing) {
  struct Case {
    const char* account;
    const char* name;
    bool starts;
    const char* sentAccount;
  };
  const Case cases[] = {
      {"123", "", false, ""},          {"", "", false, ""},
      {"1234", "", true, "1234"},      {" 12 ", "深圳", false, ""},  // two characters of two bytes each
      {"", "深圳华南", true, ""},      {"12", "深圳华南贸易", true, ""},
      {"12A4", "X", true, "12A4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account) + "|" + c.name);
    fake_->calls.clear();
    if (c.starts) {
      AnswerInit();
      for (const char* code : {"ACAMDQRY", "ACQRYACT", "CIOTHLS1"}) AnswerOk(code);
    }
    TPayeeLookup lookup;
    EXPECT_EQ(lookup.Start(&window_, "202", c.account, c.name), c.starts);
    Settle();
    EXPECT_EQ(fake_->calls.empty(), !c.starts);
    if (c.starts) {
      EXPECT_EQ(Sent(1).GetValue("ACAMDQRYX", "ACTNBR"), c.sentAccount);
    }
  }
}

TEST_F(QryRevThreadTest, OnlyOneWorkerRunsAtATime) {
  AnswerOrdinary("90110001", "75591001", "62220202");
  TSeen first, second;
  std::promise<void> release;
  first.Hold = release.get_future().share();
  std::future<void> holding = first.Holding.get_future();
  TPayeeLookup a, b;
  first.Attach(a);
  second.Attach(b);
  ASSERT_TRUE(a.Start(&window_, "202", "9011", ""));
  holding.wait();  // the first worker is in the middle of its run
  const size_t callsSoFar = fake_->calls.size();
  ASSERT_TRUE(b.Start(&otherWindow_, "202", "7559", ""));
  // The second found the section taken.
  ASSERT_TRUE(kvtest::WaitFor([] { return QryRevThread::Running() <= 1; })) << "the second worker did not end";
  EXPECT_EQ(fake_->calls.size(), callsSoFar);
  release.set_value();
  Settle();
  EXPECT_EQ(second.Started, 0);
  EXPECT_TRUE(second.Finished.empty());
  EXPECT_EQ(first.Accounts(), (std::vector<std::string>{"INN:90110001", "ACT:75591001", "OTH:62220202"}));

  // A second worker for a window whose mark is held ends at once.
  fake_->calls.clear();
  {
    TNamedMutex busy(QryRevThread::MutexName(&otherWindow_));
    ASSERT_TRUE(b.Start(&otherWindow_, "202", "7559", ""));
    Settle();
    EXPECT_TRUE(fake_->calls.empty());
    EXPECT_EQ(second.Started, 0);
  }
  EXPECT_FALSE(TNamedMutex::Exists(QryRevThread::MutexName(&otherWindow_)));
  EXPECT_FALSE(TNamedMutex::Exists(QryRevThread::MutexName(&window_)));
}

TEST_F(QryRevThreadTest, AWindowClosedWhileItsWorkerRunsIsNeverTouched) {
  AnswerInit();
  Answer(Records("ACAMDQRYZ", {"ACTNBR=90110001", "ACTNBR=90110002", "ACTNBR=90110003"}));
  Answer(Records("ACACTINFY", {"BACNBR=75591001", "BACNBR=75591002"}));
  Answer(Records("CICLTOTHY", {"OTHACC=62220202"}));
  auto seen = std::make_shared<TSeen>();
  std::promise<void> release;
  seen->Hold = release.get_future().share();
  std::future<void> holding = seen->Holding.get_future();
  auto lookup = std::make_unique<TPayeeLookup>();
  seen->Attach(*lookup);
  const QLHandle target = lookup->MessageTarget();
  ASSERT_TRUE(lookup->Start(&window_, "202", "9011", ""));
  holding.wait();
  // The window closes while the worker waits inside its first match: the
  // close waits for that match to be handled, later matches reach no one.
  std::thread closer([&] { lookup.reset(); });
  EXPECT_TRUE(kvtest::WaitFor([&] { return !headless_->HasHostHandler(target); }))
      << "the closing window did not give up its message target";
  release.set_value();
  closer.join();
  Settle();
  EXPECT_EQ(seen->Accounts(), std::vector<std::string>{"INN:90110001"});
  EXPECT_TRUE(seen->Finished.empty());
  // Nobody is left to show them: the worker asks for no more accounts.
  EXPECT_EQ(fake_->answers.size(), 2u);
  fake_->answers.clear();
  EXPECT_EQ(GlobalAtomCount(), atomsBefore_);  // the lines nobody took were freed by the worker
  EXPECT_FALSE(headless_->PostMessage(target, WM_PAYEE_SEARCH_FINISHED, 0, 0));
  EXPECT_EQ(headless_->SendMessage(target, WM_PAYEE_MATCH, 0, 0), 0);
}

TEST_F(QryRevThreadTest, FailuresAreLoggedAndTheRestOfTheSearchGoesOn) {
  AnswerInit();
  Fail("服务器连接失败");
  Answer(Records("ACACTINFY", {"BACNBR=75591001"}));
  Answer(Reply("SVAUT01"));
  TSeen seen;
  TPayeeLookup lookup;
  seen.Attach(lookup);
  ASSERT_TRUE(lookup.Start(&window_, "202", "7559", ""));
  Settle();
  EXPECT_EQ(seen.Accounts(), std::vector<std::string>{"ACT:75591001"});
  EXPECT_EQ(seen.Finished, std::vector<int>{1});

  std::vector<std::filesystem::path> logs;
  for (const auto& e : std::filesystem::directory_iterator(root_ / "logs")) logs.push_back(e.path());
  ASSERT_EQ(logs.size(), 1u);
  const std::string file = logs[0].filename().string();
  EXPECT_NE(file.find('_'), std::string::npos);
  EXPECT_TRUE(file.ends_with(".log")) << file;
  std::ifstream in(logs[0], std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("][ERROR]"), std::string::npos);
  EXPECT_NE(lines[0].find("ACAMDQRY"), std::string::npos);
  EXPECT_NE(lines[0].find("服务器连接失败"), std::string::npos);
  EXPECT_NE(lines[1].find("CIOTHLS1"), std::string::npos);
  EXPECT_NE(lines[1].find("SVAUT01"), std::string::npos);

  // Without the thread's communication set up nothing is asked.
  fake_->calls.clear();
  Fail("no thread data");
  ASSERT_TRUE(lookup.Start(&window_, "202", "7559", ""));
  Settle();
  EXPECT_EQ(Codes(), std::vector<std::string>{"init"});
  EXPECT_EQ(seen.Finished, (std::vector<int>{1, 0}));
  std::ifstream again(logs[0], std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("][ERROR]InitThreadGlobalData: no thread data"), std::string::npos) << all;
}

TEST_F(QryRevThreadTest, RapidTypingEndsWithTheListOfTheLastText) {
  AnswerOrdinary("90110001", "75591001", "62220202");   // the first run
  AnswerOrdinary("90119999", "75599999", "62229999");   // the run for the last text
  TSeen seen;
  std::promise<void> release;
  seen.Hold = release.get_future().share();
  std::future<void> holding = seen.Holding.get_future();
  TPayeeLookup lookup;
  seen.Attach(lookup);
  ASSERT_TRUE(lookup.Start(&window_, "202", "6222", ""));
  holding.wait();
  for (const char* text : {"62220", "622202", "6222020"}) ASSERT_TRUE(lookup.Start(&window_, "202", text, ""));
  EXPECT_TRUE(kvtest::WaitFor([] { return QryRevThread::Running() <= 1; })) << "the later workers did not end";
  release.set_value();
  Settle();  // the first run ends; the newest text runs now
  Settle();
  EXPECT_EQ(seen.Accounts(), (std::vector<std::string>{"INN:90119999", "ACT:75599999", "OTH:62229999"}));
  EXPECT_EQ(seen.Finished, (std::vector<int>{3, 3}));
  EXPECT_FALSE(lookup.Searching());
  EXPECT_EQ(Sent(fake_->calls.size() - 1).GetValue("CIOTHLSTX", "OTHACC"), "6222020");
  EXPECT_EQ(fake_->calls.size(), 8u);  // two runs of three queries, each after its init
}

TEST(PayeeLine, EveryByteSurvivesTheAtom) {
  QLProperty record;
  record["OTHNAM"] = "深圳\\华南\r\n贸易 ;=x";
  record["OTHACC"] = "";
  record["RMKINF"] = "\xB9\x5C\xC9\x5C";  // GBK characters whose second byte is a backslash
  const QLAtom atom = GlobalAddAtom(EncodePayeeLine(record));
  ASSERT_NE(atom, 0);
  QLString line;
  ASSERT_TRUE(GlobalGetAtomName(atom, line));
  EXPECT_EQ(DecodePayeeLine(line), record);
  EXPECT_TRUE(GlobalDeleteAtom(atom));
}

TEST(GlobalAtoms, CountAddsAndFreeOnTheLastDelete) {
  const size_t before = GlobalAtomCount();
  const QLAtom a = GlobalAddAtom("line one");
  ASSERT_GE(a, 0xC000);
  EXPECT_EQ(GlobalAddAtom("line one"), a);
  const QLAtom upper = GlobalAddAtom("LINE ONE");
  EXPECT_NE(upper, a);  // compared byte for byte
  QLString text;
  EXPECT_TRUE(GlobalDeleteAtom(a));
  EXPECT_TRUE(GlobalGetAtomName(a, text));
  EXPECT_EQ(text, "line one");
  EXPECT_TRUE(GlobalDeleteAtom(a));
  EXPECT_FALSE(GlobalGetAtomName(a, text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(GlobalDeleteAtom(a));
  EXPECT_TRUE(GlobalGetAtomName(upper, text));
  EXPECT_EQ(text, "LINE ONE");
  EXPECT_TRUE(GlobalDeleteAtom(upper));
  EXPECT_EQ(GlobalAddAtom(""), 0);
  EXPECT_EQ(GlobalAddAtom(QLString(std::string(kMaxAtomText + 1, 'x'))), 0);
  EXPECT_EQ(GlobalAtomCount(), before);
}

TEST(HeadlessPostMessage, DeliveredLaterInOrderAndDroppedForAGoneTarget) {
  THeadlessWindowSystem system;
  int a = 0, b = 0;
  std::vector<std::string> got;
  system.SetMessageHandler(&a, [&](unsigned m, uintptr_t, intptr_t) {
    got.push_back("a" + std::to_string(m));
    return intptr_t(0);
  });
  system.SetMessageHandler(&b, [&](unsigned m, uintptr_t, intptr_t) {
    got.push_back("b" + std::to_string(m));
    return intptr_t(0);
  });
  EXPECT_TRUE(system.PostMessage(&a, 1, 0, 0));
  EXPECT_TRUE(system.PostMessage(&b, 2, 0, 0));
  EXPECT_TRUE(system.PostMessage(&a, 3, 0, 0));
  int unknown = 0;
  EXPECT_FALSE(system.PostMessage(&unknown, 4, 0, 0));
  EXPECT_TRUE(got.empty());
  system.SetMessageHandler(&b, nullptr);
  EXPECT_EQ(system.DeliverPostedMessages(), 2);
  EXPECT_EQ(got, (std::vector<std::string>{"a1", "a3"}));
  EXPECT_EQ(system.PendingPostedMessages(), 0u);
}

}  // namespace
