/*
 * Checks the module's fixed menu text byte for byte, then checks how the packet parser and the
 * config hand-out functions treat it. The first test splits the text into CR LF lines and compares
 * chosen lines. The second reads it through QLIniPlus and counts its commands. The third checks
 * that ModuleGetConfig either allocates a fresh block on each call, to be handed back to
 * ModuleFreeBuffer, or copies into a buffer the caller already owns.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/QLIniPlus.h"
#include "module/MenuText.h"
#include "module/ModuleEntry.h"

namespace {

// Splits on CR LF only, so a lone LF stays inside a line, where the per-line check in the first
// test finds it. Text ending in CR LF yields no empty last element, because the loop stops once
// start reaches the size.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(MenuText, IsTheFixedGbkTextWithItsIrregularLines) {
  std::string_view menu = MenuText();
  ASSERT_EQ(menu.size(), 2198u);
  EXPECT_TRUE(menu.ends_with("\r\n"));
  EXPECT_EQ(menu.find('\0'), std::string_view::npos);
  std::vector<std::string> lines = Lines(menu);
  ASSERT_EQ(lines.size(), 35u) << "the header and 34 menu lines, each ended by CR LF";
  for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  EXPECT_EQ(lines[0], "[ONLINE-MENU]");
  EXPECT_EQ(lines[1], "MENU=支付结算[&P] ;NAME=Menu11 STATUS=ENABLED");
  EXPECT_EQ(lines[1].substr(5, 4), "\xD6\xA7\xB8\xB6") << "GBK bytes of the first two characters";
  EXPECT_EQ(lines[12], "MENU=/- ;COMMAND=NONE ;STATUS=ENABLED");
  EXPECT_EQ(lines[24], "MENU=/境内外汇批量支付经办[&5] ;NAME=AP000036 ;COMMAND=19 ;STATUS=ENABLE");
  EXPECT_EQ(lines[34], "MENU=/集中网银互联支付申请受理[&9] ;NAME=AP000049 ;COMMAND=27 ;STATUS=ENABLED");
}

TEST(MenuText, ReadsAsAPacketWithEveryCommandOnce) {
  QLIniPlus packet;
  packet.FromString(MenuText());
  // The header line is the section name, so 34 records remain. The first menu line has no " ;"
  // before STATUS, so its NAME value takes in the rest of the line and its STATUS reads as empty.
  ASSERT_EQ(packet.GetRecordCount("ONLINE-MENU"), 34);
  EXPECT_EQ(packet.GetValue("ONLINE-MENU", "NAME", 0), "Menu11 STATUS=ENABLED");
  EXPECT_EQ(packet.GetValue("ONLINE-MENU", "STATUS", 0), "");
  EXPECT_EQ(packet.GetValue("ONLINE-MENU", "STATUS", 23), "ENABLE");
  // Indexes run from 0 to 28. ToIntDef turns an unreadable command into 0, and at() throws on
  // anything above 28, which fails the test. The 34 records are 5 separators, 28 numbered commands
  // and the first line, which has no COMMAND and is skipped.
  std::vector<int> seen(29, 0);
  int separators = 0;
  for (const QLProperty& record : packet.GetSection("ONLINE-MENU")) {
    QLString command = record.GetValue("COMMAND");
    if (command == "NONE") {
      ++separators;
      EXPECT_EQ(record.GetValue("MENU"), "/-");
      EXPECT_EQ(record.GetValue("NAME"), "");
    } else if (!command.empty()) {
      ++seen.at(static_cast<size_t>(command.ToIntDef(0)));
    }
  }
  EXPECT_EQ(separators, 5);
  for (int command = 1; command <= 28; ++command) EXPECT_EQ(seen[command], 1) << command;
}

TEST(GetConfig, HandsOutNewBlocksOrFillsTheCallersBuffer) {
  char* first = nullptr;
  char* second = nullptr;
  // A null pointer in the slot asks for a new block. Each call allocates its own, and both must be
  // handed back to ModuleFreeBuffer.
  ModuleGetConfig(&first);
  ModuleGetConfig(&second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second) << "two independent blocks";
  EXPECT_EQ(std::strlen(first), 2198u);
  EXPECT_EQ(std::string_view(first), MenuText());
  EXPECT_EQ(std::string_view(second), MenuText());
  EXPECT_EQ(ModuleFreeBuffer(first), 0);
  EXPECT_EQ(ModuleFreeBuffer(second), 0);
  // Freeing null is accepted and reports 0, the same as freeing a real block.
  EXPECT_EQ(ModuleFreeBuffer(nullptr), 0);

  // A used buffer: zero-filled first, so no old byte survives the text.
  std::vector<char> buffer(2199 + 8, 'x');
  char* given = buffer.data();
  // A non-null slot is taken as a buffer to fill. The text and its terminator take 2199 bytes, so
  // the 8 extra bytes show whether anything beyond that is written.
  ModuleGetConfig(&given);
  EXPECT_EQ(given, buffer.data()) << "the caller's buffer is kept";
  EXPECT_EQ(std::string_view(buffer.data()), MenuText());
  EXPECT_EQ(buffer[2198], '\0');
  EXPECT_EQ(buffer[2199], 'x') << "nothing beyond 2199 bytes is touched";

  ModuleGetConfig(nullptr);  // nothing to fill: ignored
}

}  // namespace
