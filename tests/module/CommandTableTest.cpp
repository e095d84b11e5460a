/*
 * Tests the command table in isolation. ChooseWindow maps a command number and a flag reader to a
 * window class and business type, and CommandOfCallText pulls the number out of a call text. The
 * reader records every flag it is asked for, so each case checks both the chosen window and which
 * flags were read, in order.
 */
#include <gtest/gtest.h>

#include "module/CommandTable.h"

namespace {

// Answers A with a and any other flag with z, appending each request to read. The lambda captures
// this, so the FlagReads must outlive the reader.
struct FlagReads {
  bool a = false, z = false;
  std::vector<TCommandFlag> read;
  std::function<bool(TCommandFlag)> Reader() {
    return [this](TCommandFlag flag) {
      read.push_back(flag);
      return flag == TCommandFlag::A ? a : z;
    };
  }
};

TEST(CommandTable, ChoosesTheWindowByCommandAndFlags) {
  struct Case {
    int command;
    bool a, z;
    const char* className;
    const char* businessType;
    // Flags expected in request order. Empty means the choice reads none; for example, command 17
    // gives TAgentCheckOffFrm "207" whatever the flags.
    std::vector<TCommandFlag> reads;
  } cases[] = {
      {1, true, true, "TPaymentFrm", "", {}},
      {2, true, false, "TPayBatchFrm_RIDI", "", {TCommandFlag::A}},
      {2, false, true, "TPayBatchFrm", "", {TCommandFlag::A}},
      {3, true, false, "TBussinessAuthFrm_RIDI", "", {TCommandFlag::A}},
      {3, false, false, "TBussinessAuthFrm", "", {TCommandFlag::A}},
      // Flag A wins; Z is then not even read (each read may ask the server).
      {5, true, true, "TQueryBusinessFrm_RIDI", "", {TCommandFlag::A}},
      {5, false, true, "TQueryBusiness_RUZAFrm", "", {TCommandFlag::A, TCommandFlag::Z}},
      {5, false, false, "TQueryBusinessFrm", "", {TCommandFlag::A, TCommandFlag::Z}},
      {8, true, false, "TAgentCheckOffFrm", "201", {TCommandFlag::Z}},
      {8, false, true, "TAgentCheckOffFrm_RUZA", "", {TCommandFlag::Z}},
      {14, false, true, "TAgentCenCheckOffFrm_RUZA", "", {TCommandFlag::Z}},
      {14, true, false, "TAgentCenCheckOffFrm", "", {TCommandFlag::Z}},
      {17, true, true, "TAgentCheckOffFrm", "207", {}},
      {9, false, false, "TReSendBusinessOprFrm", "", {}},
      {12, false, false, "TPreTreatErpImportFrm", "", {}},
      {19, false, false, "TOverSeaPayBatchFrm", "", {}},
      {23, false, false, "TLkCenPayAutFrm", "", {}},
      {27, false, false, "TNetCenPayAutFrm", "", {}},
      {28, false, false, "TQryOverSeaRMBLimits", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " A=" << c.a << " Z=" << c.z);
    FlagReads flags{c.a, c.z, {}};
    TWindowChoice choice;
    ASSERT_TRUE(ChooseWindow(c.command, flags.Reader(), choice));
    EXPECT_EQ(choice.ClassName, c.className);
    EXPECT_EQ(choice.BusinessType, c.businessType);
    EXPECT_EQ(flags.read, c.reads);
  }
}

TEST(CommandTable, EveryCommandFrom1To28HasAWindowAndNoOtherDoes) {
  // The range -1..30 covers both edges: 0 and 29 must fail, and a failed choice leaves ClassName
  // empty.
  for (int command = -1; command <= 30; ++command) {
    SCOPED_TRACE(command);
    FlagReads flags;
    TWindowChoice choice;
    bool known = command >= 1 && command <= 28;
    EXPECT_EQ(ChooseWindow(command, flags.Reader(), choice), known);
    EXPECT_EQ(!choice.ClassName.empty(), known);
    if (!known) EXPECT_TRUE(flags.read.empty()) << "an unknown command reads no flag";
  }
}

// A "0x"/"0X" prefix means hexadecimal, and digits stop at the first non-digit ("0x1G" is 1).
// Spaces and a sign are accepted, and an overflowing value gives 0. COMMAND= is also found inside
// a ';'-separated text.
TEST(CommandTable, CommandTextsInDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    int number;
  } cases[] = {
      {"COMMAND=5", 5},
      {"COMMAND=0x1C", 28},
      {"COMMAND=0X1c", 28},
      {"COMMAND=0x", 0},
      {"COMMAND=0x1G", 1},
      {"COMMAND=29", 29},
      {"COMMAND=12abc", 12},
      {"COMMAND=  7  ", 7},
      {"COMMAND=NONE", 0},
      {"COMMAND=", 0},
      {"COMMAND=-3", -3},
      {"COMMAND=+4", 4},
      {"COMMAND=99999999999", 0},
      {"COMMAND=0xFFFFFFFFF", 0},
      {"MENU=/x ;COMMAND=13 ;STATUS=ENABLED", 13},
      {"COMMAND=1;2", 1},
      {"NAME=AP000001", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CommandOfCallText(c.text), c.number);
  }
}

}  // namespace
