// The life cycle of a business: allowed moves, four-eyes, numbers.
#include <sqlite3.h>

#include <filesystem>

#include "server/BusinessFlow.h"
#include "server/ServerCodes.h"
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

using kvt::BusinessState;

// Every ordered pair of the eight states is tried. Only the nine drawn moves may be allowed, among
// them resending a failed business.
TEST(BusinessLifeCycle, OnlyTheDrawnMovesAreAllowed) {
  using S = BusinessState;
  const std::set<std::pair<S, S>> allowed = {
      {S::Entered, S::AwaitingApproval}, {S::Entered, S::Cancelled},   {S::AwaitingApproval, S::Approved},
      {S::AwaitingApproval, S::Refused}, {S::AwaitingApproval, S::Cancelled}, {S::Approved, S::SentToBank},
      {S::SentToBank, S::Succeeded},     {S::SentToBank, S::Failed},   {S::Failed, S::SentToBank},
  };
  const S all[] = {S::Entered, S::AwaitingApproval, S::Approved, S::Refused,
                   S::Cancelled, S::SentToBank, S::Succeeded, S::Failed};
  for (S from : all)
    for (S to : all) {
      SCOPED_TRACE(std::string(kvt::StateName(from)) + " -> " + std::string(kvt::StateName(to)));
      EXPECT_EQ(kvt::TransitionAllowed(from, to), allowed.count({from, to}) == 1);
    }
  // Every state's name must read back as that same state.
  for (S s : all) EXPECT_EQ(kvt::StateFromName(kvt::StateName(s)), s);
}

class BusinessFlowTest : public ServerTest {
 protected:
  // A file, so that the test can reach the counter table directly.
  std::string DbPath() override {
    // The process id in the file name keeps test processes that run at the same time apart. Remove
    // clears files left behind by an earlier run.
    path_ = (std::filesystem::temp_directory_path() / ("kvflow-" + std::to_string(::getpid()) + ".db")).string();
    Remove();
    return path_;
  }
  // The server and store are released before the database file and its -wal and -shm files are
  // removed.
  void TearDown() override {
    ServerTest::TearDown();
    server_.reset();
    store_.reset();
    Remove();
  }
  void Remove() {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
  }
  void SetCounter(const std::string& name, int value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    // Writes straight into the store's counter table, outside any store transaction. INSERT OR
    // REPLACE sets the counter whether or not its row exists.
    std::string sql = "INSERT OR REPLACE INTO counter (name, value) VALUES ('" + name + "', " + std::to_string(value) + ")";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  // Runs `work` in one committed transaction as the given operator; returns
  // the failure code, or "" on success.
  std::string As(const std::string& usrnbr, const std::function<void(kvt::BusinessFlow&)>& work) {
    // On TxFailure the code is returned before Commit, so failed work leaves nothing in the store.
    // Other exceptions pass through to the test.
    auto tx = store_->Begin(true);
    kvt::SessionInfo session = kvt::LoadSessionInfo(*tx, usrnbr);
    QLIniPlus request, reply;
    kvt::ServerConfig config = Config();
    kvt::TxContext ctx("TEST", request, reply, *tx, &session, config);
    kvt::BusinessFlow flow(ctx);
    try {
      work(flow);
    } catch (const kvt::TxFailure& f) {
      return f.Code;
    }
    tx->Commit();
    return "";
  }

  std::string NewBusiness(const std::string& usrnbr, const std::string& cltnbr) {
    std::string busnbr;
    kvt::NewBusiness b;
    b.cltnbr = cltnbr;
    b.amountCents = 100;
    // If Create fails, `busnbr` is never assigned, so an empty string means nothing was created.
    As(usrnbr, [&](kvt::BusinessFlow& flow) { busnbr = flow.Create(b, BusinessState::AwaitingApproval); });
    return busnbr;
  }

  std::string path_;

  std::string State(const std::string& busnbr) {
    auto tx = store_->Begin(false);
    // at(0) throws for an unknown business.
    return tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr)).at(0).GetValue("BUSSTA");
  }
};

TEST_F(BusinessFlowTest, ApproverMustNotBeTheOperatorWhoEntered) {
  std::string busnbr = NewBusiness("K101001", "K101");
  auto approve = [&](kvt::BusinessFlow& f) { f.Move(busnbr, BusinessState::Approved); };
  // Four-eyes: the operator who entered the business may not approve it. The refusal leaves it
  // awaiting.
  EXPECT_EQ(As("K101001", approve), kvt::codes::kSameOperator);
  EXPECT_EQ(State(busnbr), "AWAITING");
  EXPECT_EQ(As("K102002", approve), kvt::codes::kNotFound);  // another member cannot even see it
  EXPECT_EQ(As("K101002", approve), "");
  EXPECT_EQ(State(busnbr), "APPROVED");
  // The head office cannot approve a second time: Approved to Approved is no allowed move.
  EXPECT_EQ(As("K100002", approve), kvt::codes::kStateConflict);  // approved already

  auto tx = store_->Begin(false);
  kvt::Row b = tx->Select(kvt::Table::Business, kvt::Filter().Eq("BUSNBR", busnbr)).at(0);
  EXPECT_EQ(b.GetValue("CHKUSR"), "K101002");
  // Each move is logged as an event with its action, its from-state and its operator, after the
  // ENTER event of creation.
  kvt::Rows events = tx->Select(kvt::Table::BusinessEvent, kvt::Filter().Eq("BUSNBR", busnbr));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].GetValue("ACTION"), "ENTER");
  EXPECT_EQ(events[1].GetValue("ACTION"), "APPROVE");
  EXPECT_EQ(events[1].GetValue("FRMSTA"), "AWAITING");
  EXPECT_EQ(events[1].GetValue("USRNBR"), "K101002");
}

TEST_F(BusinessFlowTest, HeadOfficeMayApproveAMembersBusiness) {
  std::string busnbr = NewBusiness("K102001", "K102");
  EXPECT_EQ(As("K100002", [&](kvt::BusinessFlow& f) { f.Move(busnbr, BusinessState::Refused, "金额有误"); }), "");
  EXPECT_EQ(State(busnbr), "REFUSED");
  // Refused is a final state here, so not even the member's own operator may cancel it.
  EXPECT_EQ(As("K102001", [&](kvt::BusinessFlow& f) { f.Move(busnbr, BusinessState::Cancelled); }),
            kvt::codes::kStateConflict);
}

TEST_F(BusinessFlowTest, NumbersAreUniqueAndCarryTheAccountingDay) {
  std::set<std::string> numbers;
  for (int i = 0; i < 20; ++i) numbers.insert(NewBusiness("K100001", "K100"));
  EXPECT_EQ(numbers.size(), 20u);
  // Numbers are the accounting day 261214 followed by a six-digit daily counter that starts at
  // 000001.
  EXPECT_EQ(*numbers.begin(), "261214000001");
  EXPECT_EQ(*numbers.rbegin(), "261214000020");
  // The counter row for the day is named after the day. Setting it to 999998 makes the next number
  // 999999, the last of the day.
  SetCounter("BUSNBR261214", 999998);
  EXPECT_EQ(NewBusiness("K100001", "K100"), "261214999999");
  EXPECT_EQ(NewBusiness("K100001", "K100"), "");  // the day's numbers are used up: nothing created
  auto tx = store_->Begin(false);
  // 20 from the loop plus 999999 make 21. The failed creation added no row.
  EXPECT_EQ(tx->Count(kvt::Table::Business, kvt::Filter()), 21);
}

}  // namespace
}  // namespace kvtest
