/*
 * Checks the date formatting helpers as plain string-to-string calls. They cover display forms
 * with dashes or Chinese unit words, conversion between dashed and eight-digit dates, month counts
 * spelled as years and months, and dates in capital numerals. Most tables also pin the fallback:
 * input that does not fit the expected shape comes back unchanged, not empty or partly converted.
 * The last test changes the process-wide system code page, so it saves the current value first and
 * restores it for the tests that follow.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/CodePage.h"
#include "core/SystemCodePage.h"
#include "format/DateFormat.h"

namespace {

// Casts a u8 literal to bytes so results can be compared with UTF-8 text whatever the execution
// character set.
const char* Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(DateFormat, DisplayDates) {
  struct Row {
    const char* date;
    bool dashed;
    const char* shown;
  } rows[] = {
      {"20090305", true, "2009-03-05"},
      {"20090305", false, "2009年03月05日"},
      {"", true, ""},             // an absent date stays absent
      {"2009035", true, "2009035"},  // odd input is shown as it came
      {"2009-03-05", false, "2009-03-05"},
  };
  for (const Row& row : rows) {
    // The trace label joins the input with the mode, e.g. "20090305 words", so a failing row names
    // both.
    SCOPED_TRACE(std::string(row.date) + (row.dashed ? " dashed" : " words"));
    EXPECT_EQ(DisplayDate(row.date, row.dashed), row.shown);
  }
}

TEST(DateFormat, DisplayDateTimes) {
  EXPECT_EQ(DisplayDateTime("20090305143009", true), "2009-03-05 14:30:09");
  EXPECT_EQ(DisplayDateTime("20090305143009", false), "2009年03月05日 14时30分09秒");
  // Only a full fourteen-digit value is formatted; an eight-digit date or a value holding a
  // non-digit comes back as given.
  EXPECT_EQ(DisplayDateTime("20090305", true), "20090305");
  EXPECT_EQ(DisplayDateTime("2009030514300x", true), "2009030514300x");
}

TEST(DateFormat, DashedDateToEightDigits) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"2009-03-05", "20090305"},
      {"2009-3-05", "2009-3-05"},
      {"2009/03/05", "2009/03/05"},
      {"20a9-03-05", "20a9-03-05"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    // Only the exact yyyy-mm-dd shape with two-digit month and day is collapsed; slashes, a
    // one-digit month or a letter in the year leave the text as it came.
    EXPECT_EQ(ChangDateFormat(row.in), row.out);
  }
}

TEST(DateFormat, PlainAndRecordDates) {
  struct Row {
    const char* in;
    const char* plain;
    const char* record;
  } rows[] = {
      {"20090305", "20090305", "2009-03-05"},
      {"2009-03-05", "20090305", "2009-03-05"},
      {" 2009-03-05 ", "20090305", "2009-03-05"},
      {"", "", ""},
      {"2009-3-5", "2009-3-5", "2009-3-5"},  // odd input stays as it came, trimmed
      {"2009030", "2009030", "2009030"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(PlainDate(row.in), row.plain);
    // PlainDate and RecordDate are the two directions of one conversion, and both trim surrounding
    // spaces first, as the padded row shows.
    EXPECT_EQ(RecordDate(row.in), row.record);
  }
}

TEST(DateFormat, MonthsAsYearsAndMonths) {
  struct Row {
    const char* months;
    const char* words;
  } rows[] = {
      {"0", "零个月"},  {"6", "六个月"},       {"11", "十一个月"}, {"12", "一年"},
      {"18", "一年六个月"}, {"24", "二年"},    {"35", "二年十一个月"}, {"120", "十年"},
      {"1213", "一百零一年一个月"}, {"006", "六个月"}, {"-3", "-3"}, {"abc", "abc"}, {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.months);
    // Input is read as a number of months, e.g. 1213 = 101 years and 1 month, and 006 reads as 6;
    // a negative or non-digit value is returned unchanged.
    EXPECT_EQ(Months2MHNO(row.months), row.words);
  }
}

TEST(DateFormat, DatesInCapitalNumerals) {
  struct Row {
    const char* date;
    const char* words;
  } rows[] = {
      {"20090101", "贰零零玖年壹月壹日"},   {"20090303", "贰零零玖年叁月叁日"},
      {"20091005", "贰零零玖年拾零月伍日"}, {"20091110", "贰零零玖年拾壹月拾日"},
      {"20091215", "贰零零玖年拾贰月拾伍日"}, {"20090920", "贰零零玖年玖月贰拾日"},
      {"20090221", "贰零零玖年贰月贰拾壹日"}, {"20090830", "贰零零玖年捌月叁拾日"},
      {"20100731", "贰零壹零年柒月叁拾壹日"}, {"20090219", "贰零零玖年贰月拾玖日"},
      {"20091300", "20091300"},              {"20090132", "20090132"},
      {"20090100", "20090100"},              {"2009-01-01", "2009-01-01"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.date);
    // Months ten to twelve are written as 拾 plus the unit digit, so October comes out as 拾零; a
    // month of 13, a day of 32 or 00, or a dashed date returns the input.
    EXPECT_EQ(DateToUpcase(row.date), row.words);
  }
}

TEST(DateFormat, Big5SystemGetsTraditionalWords) {
  // The code page is shared state, so the current value is saved before switching.
  int saved = GetSystemCodePage();
  SetSystemCodePage(950);
  // The Big5 result is converted to GBK and then to UTF-8 so it can be compared with a u8 literal;
  // the words use traditional forms such as 時 and 個.
  EXPECT_EQ(GbkToUtf8(Big5ToGbk(DisplayDate("20090305", false))), Utf8(u8"2009年03月05日"));
  EXPECT_EQ(GbkToUtf8(Big5ToGbk(DisplayDateTime("20090305143009", false))), Utf8(u8"2009年03月05日 14時30分09秒"));
  EXPECT_EQ(GbkToUtf8(Big5ToGbk(Months2MHNO("30"))), Utf8(u8"二年六個月"));
  EXPECT_EQ(GbkToUtf8(Big5ToGbk(DateToUpcase("20231226"))), Utf8(u8"貳零貳參年拾貳月貳拾陸日"));
  // EXPECT_EQ does not end the test on failure, so this restore runs even when a check above
  // fails.
  SetSystemCodePage(saved);
}

}  // namespace
