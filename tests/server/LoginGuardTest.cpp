// Wrong passwords slow down the next attempts of a user number and of an
// address, lock them until the lock ends or an administrator lifts it, and
// password checks in flight never hold up operators already logged in.
#include <thread>
#include <vector>

#include "server/LoginGuard.h"
#include "tests/server/ServerTestSupport.h"

namespace kvtest {
namespace {

QLIniPlus LoginPacket(const std::string& usrnbr, const std::string& password) {
  QLIniPlus request;
  request.SetValue("SYUSRLGNX", "USRNBR", usrnbr);
  request.SetValue("SYUSRLGNX", "USRPWD", password);
  return request;
}

class LoginGuardTest : public ServerTest {
 protected:
  std::string Attempt(const std::string& usrnbr, const std::string& password) {
    return Errcod(Client().Send("SYUSRLGN", LoginPacket(usrnbr, password)));
  }

  bool Lift(const std::string& userOrAddress) {
    auto tx = store_->Begin(true);
    bool lifted = kvt::LiftLoginLock(*tx, userOrAddress);
    tx->Commit();
    return lifted;
  }
};

TEST_F(LoginGuardTest, TwentyWrongPasswordsKeepTheRightOneOutUntilLifted) {
  for (int i = 0; i < 20; ++i) {
    std::string code = Attempt("K100001", "guess" + std::to_string(i));
    EXPECT_TRUE(code == "SVLGN01" || code == "SVLGN03") << i << " " << code;
  }
  EXPECT_EQ(Attempt("K100001", "demo123"), "SVLGN03");
  // Only that user number waits: a colleague at the same counter logs in.
  EXPECT_EQ(Attempt("K100002", "demo123"), "0000000");
  EXPECT_TRUE(Lift("K100001"));
  EXPECT_EQ(Attempt("K100001", "demo123"), "0000000");
  // The success cleared the count: nothing is left to lift.
  EXPECT_FALSE(Lift("K100001"));
}

TEST_F(LoginGuardTest, APatientGuesserIsLockedOutUntilTheLockEnds) {
  // Waiting out every pause, the tenth wrong password locks for half an hour.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Attempt("K100001", "wrong"), "SVLGN01") << i;
    now_ += 61;
  }
  EXPECT_EQ(Attempt("K100001", "demo123"), "SVLGN03");
  now_ += 28 * 60;
  EXPECT_EQ(Attempt("K100001", "demo123"), "SVLGN03");
  now_ += 2 * 60;
  EXPECT_EQ(Attempt("K100001", "demo123"), "0000000");
}

TEST_F(LoginGuardTest, AnAddressGuessingAcrossUserNumbersIsLockedOut) {
  const char* guessed[] = {"K100001", "K100002", "K101001", "K101002", "K102001", "K102002", "K200001"};
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(Attempt(guessed[i % 7], "wrong"), "SVLGN01") << i;
    now_ += 61;
  }
  // A user number never guessed, from the same address.
  EXPECT_EQ(Attempt("K200002", "demo123"), "SVLGN03");
  EXPECT_TRUE(Lift("127.0.0.1"));
  EXPECT_EQ(Attempt("K200002", "demo123"), "0000000");
}

TEST_F(LoginGuardTest, PasswordChecksInFlightDoNotHoldUpOperators) {
  const std::string token = Token("K100001");
  // 64 logins of unknown user numbers, each from an address of its own and
  // each a full Argon2id check.
  std::atomic<int> answered{0};
  std::vector<std::thread> guessers;
  for (int i = 0; i < 64; ++i) {
    guessers.emplace_back([&, i] {
      const std::string from = "127.0.1." + std::to_string(i + 1);
      RawConnection raw(server_->Port(), from.c_str());
      raw.Send(PostWithLength("/tx/SYUSRLGN", "", LoginPacket("Z" + std::to_string(9000 + i), "x").ToXml()));
      raw.Answer(120);
      ++answered;
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Errcod(Client().Send("SYCNRLST", QLIniPlus(), token)), "0000000");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int answeredMeanwhile = answered;
  for (std::thread& t : guessers) t.join();
  EXPECT_LT(answeredMeanwhile, 64) << "the logins were over before the operator's request";
  EXPECT_LT(seconds, 2.0);
}

}  // namespace
}  // namespace kvtest
