/*
 * Tests how GetServerDateTime gets the server's current time from the session values SrvDateTime
 * and SrvDateTimeTickCount plus the tick counter. It covers a 32-bit counter that wrapped, absent
 * values and unreadable values. The fixture swaps in a fixed tick count. The text forms that
 * ParseLocalDateTime accepts are checked separately.
 */
#include "session/ServerTime.h"

#include <gtest/gtest.h>

#include "core/TException.h"
#include "session/Session.h"
#include "tests/support/ModuleHostFixture.h"

namespace {

class ServerTimeTest : public ModuleHostTest {
 protected:
  ServerTimeTest() { Init(); }
  // Handing SetTickCountSource an empty function replaces the fixed source a test installed.
  ~ServerTimeTest() override { SetTickCountSource({}); }
  void SetTicks(uint32_t ticks) {
    SetTickCountSource([ticks] { return ticks; });
  }
};

TEST_F(ServerTimeTest, ServerTimePlusTheWholeSecondsSinceIt) {
  std::time_t anHourAgo = std::time(nullptr) - 3600;
  host_.SetValue("SrvDateTime", FormatLocalDateTime(anHourAgo));
  host_.SetValue("SrvDateTimeTickCount", "100000");
  SetTicks(101500);
  EXPECT_EQ(GetServerDateTime(), anHourAgo + 1) << "1500 ms is one whole second";
  // At 100999 the 999 elapsed ms are dropped, so the result is the stored time itself.
  SetTicks(100999);
  EXPECT_EQ(GetServerDateTime(), anHourAgo);
  EXPECT_EQ(GetSessionValue("SrvDateTimeTickCount"), "100000") << "no wrap, nothing rewritten";
}

TEST_F(ServerTimeTest, AWrappedTickCounterStillCountsForwardAndRestartsThePair) {
  std::time_t base = 1700000000;
  host_.SetValue("SrvDateTime", FormatLocalDateTime(base));
  host_.SetValue("SrvDateTimeTickCount", "4294966000");
  SetTicks(3000);  // 4294967295 - 4294966000 + 3000 = 4295 ms later
  EXPECT_EQ(GetServerDateTime(), base + 4);
  EXPECT_EQ(GetSessionValue("SrvDateTimeTickCount"), "3000");
  EXPECT_EQ(GetSessionValue("SrvDateTime"), FormatLocalDateTime(base + 4));
  // From the rewritten pair, 5000 - 3000 = 2000 ms adds two seconds to base + 4.
  SetTicks(5000);
  EXPECT_EQ(GetServerDateTime(), base + 6) << "the next reading continues from the new pair";
}

TEST_F(ServerTimeTest, UnreadableValuesAreAnErrorAndAbsentOnesTheLocalClock) {
  // With neither value set the local clock is used, so the result lies between two readings of
  // time().
  std::time_t before = std::time(nullptr);
  EXPECT_GE(GetServerDateTime(), before);
  EXPECT_LE(GetServerDateTime(), std::time(nullptr));

  struct Case {
    const char* dateTime;
    const char* ticks;
  } cases[] = {{"yesterday", "1"}, {"2024-02-30 10:00:00", "1"}, {"2024-01-05 25:00:00", "1"},
               {"2024-01-05 10:00:00", "abc"}, {"2024-01-05 10:00:00", "-5"}};
  // An impossible date, an hour of 25, non-numeric ticks and negative ticks are each rejected with
  // the same message.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dateTime) + " / " + c.ticks);
    host_.SetValue("SrvDateTime", c.dateTime);
    host_.SetValue("SrvDateTimeTickCount", c.ticks);
    try {
      GetServerDateTime();
      ADD_FAILURE() << "read without complaint";
    } catch (const TException& e) {
      EXPECT_EQ(e.Message, "Server datetime error");
    }
  }
}

// Dashes, slashes, fourteen digits and surrounding blanks all parse to the same moment. A bare
// date, month 13, thirteen digits or a trailing character are refused.
TEST(LocalDateTime, ReadsTheThreeWrittenForms) {
  std::time_t expected = 0;
  ASSERT_TRUE(ParseLocalDateTime("2009-03-05 08:07:06", expected));
  EXPECT_EQ(FormatLocalDateTime(expected), "2009-03-05 08:07:06");
  for (const char* text : {"2009/03/05 08:07:06", "20090305080706", " 2009-03-05 08:07:06 "}) {
    SCOPED_TRACE(text);
    std::time_t parsed = 0;
    ASSERT_TRUE(ParseLocalDateTime(text, parsed));
    EXPECT_EQ(parsed, expected);
  }
  std::time_t ignored = 0;
  for (const char* text : {"", "2009-03-05", "2009-13-05 08:07:06", "2009030508070", "2009-03-05 08:07:06x"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseLocalDateTime(text, ignored));
  }
}

}  // namespace
