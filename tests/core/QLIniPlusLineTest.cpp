/*
 * Drives the QLIniPlus line form. FromString cuts text into sections at header lines and replaces
 * whatever the packet held before. ToString writes the sections in byte order, each record on a CR
 * LF line, and reading that output gives the same packet back. Dump flattens a packet into one
 * comparable string, and the accessor test pins the -1/0 counts, append-on-overflow and
 * copy-returning getters.
 */
#include <gtest/gtest.h>

#include "core/QLIniPlus.h"

namespace {

// Renders a packet compactly for comparisons: "[S]{A=1|B=2}{}".
std::string Dump(const QLIniPlus& p) {
  // Follows the packet's own iteration order, so the expected strings also show sections sorted by
  // name. An empty record prints as {} and an empty section as its bare [name].
  std::string out;
  for (const auto& [name, records] : p) {
    out += "[" + name + "]";
    for (const QLProperty& r : records) {
      out += "{";
      bool first = true;
      for (const auto& [k, v] : r) {
        if (!first) out += "|";
        first = false;
        out += k + "=" + v;
      }
      out += "}";
    }
  }
  return out;
}

}  // namespace

// In the case "[S]\r\n[A] x\r\nK=1", the line "[A] x" is not a header because text follows the
// bracket. As a body line of two or more bytes without '=', it becomes an empty record, which
// gives [S]{}{K=1}.
TEST(QLIniPlusLine, ReadsHeadersAndBodies) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  } cases[] = {
      {"two sections", "[B]\r\nX=1\r\n[A]\r\nY=2 ;Z=3\r\n", "[A]{Y=2|Z=3}[B]{X=1}"},
      {"text before first header ignored", "K=V\r\n[S]\r\nA=1\r\n", "[S]{A=1}"},
      {"no header at all", "A=1\r\nB=2\r\n", ""},
      {"empty section", "[X]\r\n[Y]\r\nA=1\r\n", "[X][Y]{A=1}"},
      {"last header without LF", "[S]\r\nA=1\r\n[T]", "[S]{A=1}[T]"},
      {"blank and tab before header, trailing blank and CR", " \t[A] \r\nK=1\r\n", "[A]{K=1}"},
      {"[A] x is body text", "[S]\r\n[A] x\r\nK=1\r\n", "[S]{}{K=1}"},
      {"[A]x] names A]x", "[A]x]\r\nK=1\r\n", "[A]x]{K=1}"},
      {"[A]] is not a header", "[S]\r\n[A]]\r\nK=1\r\n", "[S]{}{K=1}"},
      {"[A]] x] is a header named A]] x", "[A]] x]\nK=1\n", "[A]] x]{K=1}"},
      {"name is not trimmed", "[ A ]\nK=1\n", "[ A ]{K=1}"},
      {"empty name", "[]\nK=1\n", "[]{K=1}"},
      {"repeated section keeps last body", "[S]\nA=1\n[S]\nB=2\n", "[S]{B=2}"},
      {"comments and one-byte lines", "[S]\r\n#A=1\r\n  ;B=2\r\nx\r\nC=3\r\n", "[S]{C=3}"},
      {"LF-only lines", "[S]\nA=1\nB=2", "[S]{A=1}{B=2}"},
      {"chinese names and values", "[中文]\r\n名=值\r\n", "[中文]{名=值}"},
      {"escapes in values", "[S]\r\nV=a<+Rx7Ytsc/>b<+Nx7Ytsc/>c\r\n", "[S]{V=a\r\nb\nc}"},
      {"empty text", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLIniPlus p;
    // The OLD section never appears in any expected string, which shows that FromString replaces
    // the packet instead of merging into it.
    p.SetValue("OLD", "K", "V");
    p.FromString(c.text);
    EXPECT_EQ(Dump(p), c.expected);
  }
}

TEST(QLIniPlusLine, WritesSectionsInByteOrder) {
  QLIniPlus p;
  p.SetValue("RESULT", "CODE", "0");
  // A section with no records is still written as its header line alone.
  p.SetSection("ERR", QLPropertyVector());
  EXPECT_EQ(p.ToString(), "[ERR]\r\n[RESULT]\r\nCODE=0\r\n");

  QLIniPlus q;
  q.SetValue("a", "k", "1");
  q.SetValue("B", "k", "2");
  // "B" comes before "a" because uppercase letters have smaller byte values.
  EXPECT_EQ(q.ToString(), "[B]\r\nk=2\r\n[a]\r\nk=1\r\n");
  EXPECT_EQ(QLIniPlus().ToString(), "");
}

TEST(QLIniPlusLine, RoundTripsValuesWithLineBreaks) {
  QLIniPlus p;
  p.SetValue("S", "CRLF", "a\r\nb");
  p.SetValue("S", "LF", "a\nb");
  p.SetValue("S", "CR", "a\rb");
  // Index 1 puts MIX in a second record of S, so the round trip covers more than one record.
  p.SetValue("S", "MIX", "\r\n\n\r\r\n", 1);
  p.SetValue("中文段", "名称", "中文值");
  QLIniPlus back;
  back.FromString(p.ToString());
  EXPECT_EQ(Dump(back), Dump(p));
  EXPECT_EQ(back.ToString(), p.ToString());
}

TEST(QLIniPlus, AccessorsFollowTheirContracts) {
  QLIniPlus p;
  // -1 means the section is missing, while 0 (after reading "[X]") means it is present but empty.
  EXPECT_EQ(p.GetRecordCount("X"), -1);
  EXPECT_FALSE(p.HasSection("X"));
  p.FromString("[X]\r\n");
  EXPECT_EQ(p.GetRecordCount("X"), 0);
  EXPECT_TRUE(p.HasSection("X"));

  p.SetValue("S", "A", "1");
  p.SetValue("S", "B", "2", 0);
  p.SetValue("S", "A", "3", 1);
  EXPECT_EQ(p.GetRecordCount("S"), 2);
  p.SetValue("S", "C", "4", 5);  // appends one record, not a gap
  EXPECT_EQ(p.GetRecordCount("S"), 3);
  EXPECT_EQ(p.GetValue("S", "C", 2), "4");
  EXPECT_EQ(p.GetValue("S", "B", 0), "2");
  // A key absent from an existing record reads as empty, the same as an index past the end.
  EXPECT_EQ(p.GetValue("S", "B", 1), "");
  EXPECT_EQ(p.GetValue("S", "A", 9), "");
  EXPECT_EQ(p.GetValue("NONE", "A"), "");

  QLProperty r;
  r["KEEP"] = "me";
  // A failed GetRecord leaves r as it was. A successful one replaces its whole contents, so KEEP
  // is gone and only A remains.
  EXPECT_FALSE(p.GetRecord("S", 3, r));
  EXPECT_FALSE(p.GetRecord("NONE", 0, r));
  EXPECT_EQ(r.GetValue("KEEP"), "me");
  EXPECT_TRUE(p.GetRecord("S", 1, r));
  EXPECT_EQ(r.size(), 1u);
  EXPECT_EQ(r.GetValue("A"), "3");

  QLProperty n;
  n["N"] = "1";
  // SetRecord at index 0 replaces the record whole, which drops A. Index 10 is past the end, so it
  // appends and the count goes from 3 to 4. A new section given index 3 gets just one record.
  p.SetRecord("S", n, 0);
  p.SetRecord("S", n, 10);
  p.SetRecord("NEW", n, 3);
  EXPECT_EQ(p.GetValue("S", "A", 0), "");
  EXPECT_EQ(p.GetRecordCount("S"), 4);
  EXPECT_EQ(p.GetRecordCount("NEW"), 1);

  // GetSection returns a copy, so clearing it leaves the packet's records alone.
  QLPropertyVector copy = p.GetSection("S");
  copy.clear();
  EXPECT_EQ(p.GetRecordCount("S"), 4);
  EXPECT_TRUE(p.GetSection("NONE").empty());

  QLStringVector names = p.GetSectionNames();
  // Section names come back in byte order and include X from the earlier read.
  EXPECT_EQ(names, (QLStringVector{"NEW", "S", "X"}));
}

TEST(QLIniPlus, CopiesAreDeep) {
  QLIniPlus a;
  a.SetValue("S", "K", "1");
  QLIniPlus b = a;
  b.SetValue("S", "K", "2");
  EXPECT_EQ(a.GetValue("S", "K"), "1");
  EXPECT_EQ(a.FieldSeparator, " ;");
  EXPECT_EQ(a.RecordSeparator, "\r\n");
  EXPECT_EQ(a.CrLfEscape, "<+Rx7Ytsc/>");
  EXPECT_EQ(a.LfEscape, "<+Nx7Ytsc/>");
}
