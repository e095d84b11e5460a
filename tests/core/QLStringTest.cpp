/*
 * Pins QLString as a byte string holding GBK text, compared as unsigned bytes. Case mapping leaves
 * double-byte characters alone, positions count from one, and Pos returns 0 when nothing is found.
 * QLStringBuffer starts at kInitialSize and grows by doubling until Take hands the contents over.
 */
#include "core/QLString.h"

#include <gtest/gtest.h>

#include "core/QLStringBuffer.h"

TEST(QLString, ChineseLiteralsAreGbkBytes) {
  // The sources are UTF-8; the module's literals must arrive as GBK.
  QLString s = "中文";
  EXPECT_EQ(s, "\xD6\xD0\xCE\xC4");
  // Length counts bytes, so two Chinese characters give 4.
  EXPECT_EQ(s.Length(), 4);
}

TEST(QLString, ComparesUnsignedBytesCaseSensitive) {
  EXPECT_LT(QLString("B"), QLString("a"));
  EXPECT_LT(QLString("abc"), QLString("abcd"));
  // Bytes compare as unsigned, so a lead byte above 0x80 sorts after every ASCII letter.
  EXPECT_LT(QLString("z"), QLString("\x81"));
  EXPECT_NE(QLString("abc"), QLString("ABC"));
  EXPECT_TRUE(QLStringLess()(QLString("Z"), QLString("中")));
}

TEST(QLString, CaseMappingKeepsDoubleByteCharacters) {
  // "乙" is B7 61 in GBK: its second byte is the letter 'a'.
  QLString s = "a乙b";
  // Only the first byte of the double-byte character is examined, so its letter-range second byte
  // is not uppercased.
  EXPECT_EQ(s.UpperCase(), QLString("A") + QLString("乙") + "B");
  EXPECT_EQ(QLString("Ab乙").LowerCase(), QLString("ab乙"));
}

TEST(QLString, TrimSubStringPosReplace) {
  EXPECT_EQ(QLString("  中 文\t\r\n").Trim(), QLString("中 文"));
  EXPECT_EQ(QLString("  x ").TrimLeft(), "x ");
  EXPECT_EQ(QLString("  x ").TrimRight(), "  x");
  // SubString counts from one, so (2,3) starts at 'b'. A start of 0 still ends at the same place,
  // giving only "a", and a start past the end gives "".
  EXPECT_EQ(QLString("abcdef").SubString(2, 3), "bcd");
  EXPECT_EQ(QLString("abc").SubString(3, 10), "c");
  EXPECT_EQ(QLString("abc").SubString(4, 1), "");
  EXPECT_EQ(QLString("abc").SubString(0, 2), "a");
  EXPECT_EQ(QLString("abcabc").Pos("ca"), 3);
  EXPECT_EQ(QLString("abc").Pos("x"), 0);
  EXPECT_EQ(QLString("a--b--").Replace("--", "+"), "a+b+");
  // Inserted text is not scanned again, so each "a" becomes "aa" once instead of looping.
  EXPECT_EQ(QLString("aaa").Replace("a", "aa"), "aaaaaa");
}

TEST(QLString, ToIntDef) {
  struct Case {
    const char* text;
    long long expected;
  } cases[] = {{"12", 12}, {" -7 ", -7}, {"+3", 3}, {"", 99}, {"1x", 99}, {"x", 99}, {"99999999999", 99999999999LL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QLString(c.text).ToIntDef(99), c.expected);
  }
  EXPECT_EQ(QLString::FromInt(-12), "-12");
}

TEST(QLStringBuffer, StartsAt20480AndGrowsWithoutCopyingQuadratically) {
  QLStringBuffer b;
  EXPECT_GE(b.Capacity(), QLStringBuffer::kInitialSize);
  size_t reallocations = 0, cap = b.Capacity();
  std::string chunk(1000, 'x');
  for (int i = 0; i < 5000; ++i) {
    b.Append(chunk);
    if (b.Capacity() != cap) {
      ++reallocations;
      cap = b.Capacity();
    }
  }
  EXPECT_EQ(b.Size(), 5000000u);
  EXPECT_LT(reallocations, 20u);  // doubling: about log2(5 MB / 20 KB)
  // Take hands over all 5,000,000 bytes as a QLString.
  QLString t = b.Take();
  EXPECT_EQ(t.size(), 5000000u);
}
