#include <gtest/gtest.h>

#include <string>

#include "format/CheckSum.h"
#include "format/RateFormat.h"

namespace {

TEST(RateFormat, PercentSignOnlyOnARate) {
  EXPECT_EQ(FormatINRT("3.25", true), "3.25%");
  EXPECT_EQ(FormatINRT("3.25", false), "3.25");
  EXPECT_EQ(FormatINRT("", true), "");
}

TEST(RateFormat, ServerFormOfARate) {
  struct Row {
    const char* rate;
    const char* server;
  } rows[] = {
      {"3.25", "00032500000"},
      {"0", "00000000000"},
      {"", "00000000000"},
      {"1234.1234567", "12341234567"},
      {"1.123456789", "00011234567"},  // cut, not rounded
      {"0012.5", "00125000000"},
      {".5", "00005000000"},
      {"-3.25", "0003250000}"},  // the sign folds into the last digit
      {"-3.2500001", "0003250000J"},
      {"12345", ""},  // does not fit four integer digits
      {"3,25", ""},
      {"3.2.5", ""},
      {"abc", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rate);
    EXPECT_EQ(INRTToAs400(row.rate), row.server);
  }
}

TEST(CheckSum, PairsPerByteOfTheSum) {
  struct Row {
    std::string text;
    std::string sum;
  } rows[] = {
      {"", "0 0 0 0 "},
      {"A", "0 0 0 A0"},                       // 65
      {"AB", "0 0 0 \x83" "0"},                // 131
      {"!", "0 0 0 !0"},                       // 33 is the first byte kept
      {" ", "0 0 0 0@"},                       // 32 becomes "0" and 64
      {"中", "0 0 0!\xA6" "0"},                // GBK D6 D0: 0x1A6
      {std::string(300, '\xFF'), "0 0!*0\xD4" "0"},  // 76500 = 0x00012AD4
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 8));
    EXPECT_EQ(CheckSum(row.text), row.sum);
  }
}

TEST(CheckSum, TheSumWrapsAtThirtyTwoBits) {
  // 16843010 bytes of 255 add up to 2^32 + 254.
  std::string text(16843010, '\xFF');
  EXPECT_EQ(CheckSum(text), std::string("0 0 0 \xFE" "0"));
}

}  // namespace
