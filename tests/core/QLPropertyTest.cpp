/*
 * Fixes the rules of QLProperty, a key-to-value map iterated in unsigned byte order, and of
 * QLPropertyVector, a list of such records. ToString joins fields with a separator, can add one
 * after the last field and can leave out the keys. FromString splits only at a blank followed by
 * ';', splits each field at its first '=', trims blanks but not tabs, drops fields with no key or
 * no '=', lets later duplicates win and restores line-break escapes. The vector form writes one CR
 * LF line per record and, when reading, skips comments and lines shorter than two bytes.
 */
#include "core/QLProperty.h"

#include <gtest/gtest.h>

#include "core/QLPropertyVector.h"
#include "tests/support/TestHelpers.h"

namespace {

using kvtest::Record;

}  // namespace

// GetValue on a missing key returns empty without inserting it, while operator[] inserts an empty
// entry and grows the size.
TEST(QLProperty, GetValueDoesNotInsertButSubscriptDoes) {
  QLProperty r;
  r["A"] = "1";
  EXPECT_EQ(r.GetValue("B"), "");
  EXPECT_EQ(r.size(), 1u);
  EXPECT_EQ(r["B"], "");
  EXPECT_EQ(r.size(), 2u);
  r["A"] = "2";
  EXPECT_EQ(r.GetValue("A"), "2");
}

TEST(QLProperty, IteratesInUnsignedByteOrder) {
  QLProperty r;
  r["a"] = "1";
  r["中"] = "2";
  r["B"] = "3";
  r["_"] = "4";
  std::string order;
  for (const auto& [k, v] : r) order += v;
  EXPECT_EQ(order, "3412");  // "B" (0x42) < "_" (0x5F) < "a" (0x61) < GBK (>= 0x81)
}

TEST(QLProperty, WritesLineForm) {
  struct Case {
    const char* name;
    QLProperty record;
    bool trailing, withKeys;
    const char* expected;
  } cases[] = {
      {"escapes", Record({{"B", "2"}, {"A", "x\r\ny"}}), false, true, "A=x<+Rx7Ytsc/>y ;B=2"},
      {"lone LF then CR LF", Record({{"K", "a\nb\r\nc\rd"}}), false, true, "K=a<+Nx7Ytsc/>b<+Rx7Ytsc/>c\rd"},
      {"separator kept", Record({{"K", "a ;b=c"}}), false, true, "K=a ;b=c"},
      {"trailing", Record({{"A", "1"}, {"B", ""}}), true, true, "A=1 ;B= ;"},
      {"values only", Record({{"A", "1"}, {"B", "2"}}), false, false, "1 ;2"},
      {"empty", QLProperty(), true, true, ""},
      {"chinese", Record({{"名称", "中文 值"}}), false, true, "名称=中文 值"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.record.ToString(" ;", c.trailing, c.withKeys), c.expected);
  }
}

TEST(QLProperty, ReadsLineForm) {
  struct Case {
    const char* text;
    QLProperty expected;
  } cases[] = {
      {"  NAME = a b  ;X=1 ;Y= ;Z", Record({{"NAME", "a b"}, {"X", "1"}, {"Y", ""}})},
      {"A=1;B=2", Record({{"A", "1;B=2"}})},
      {"A=1 ;B=2", Record({{"A", "1"}, {"B", "2"}})},
      {"K=a=b", Record({{"K", "a=b"}})},
      {"=v", QLProperty()},
      {"=v ;K=1", Record({{"K", "1"}})},
      {"A=1 ;A=2", Record({{"A", "2"}})},
      {"K=\tx\t", Record({{"K", "\tx\t"}})},
      {"K = ", Record({{"K", ""}})},
      {"K", QLProperty()},
      {";K=1", Record({{";K", "1"}})},
      {"K=a ;; ;L=b", Record({{"K", "a"}, {"L", "b"}})},
      {"A B=C D", Record({{"A B", "C D"}})},
      {"V=x<+Rx7Ytsc/>y<+Nx7Ytsc/>z", Record({{"V", "x\r\ny\nz"}})},
      {"<+Rx7Ytsc/>=1", Record({{"<+Rx7Ytsc/>", "1"}})},
      {"名=中文 ;码=１", Record({{"名", "中文"}, {"码", "１"}})},
      {"", QLProperty()},
  };
  // Worked case: "  NAME = a b  ;X=1 ;Y= ;Z" trims NAME and "a b", keeps Y empty and drops Z,
  // which has no '='. "A=1;B=2" stays one field because no blank precedes the ';', and ";K=1"
  // keeps ';' in its key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QLProperty r;
    // The stale entry must be gone after every read, including the read of empty text.
    r["stale"] = "x";
    r.FromString(c.text);
    EXPECT_EQ(static_cast<const QLProperty::Base&>(r), static_cast<const QLProperty::Base&>(c.expected));
  }
}

TEST(QLProperty, LineFormRoundTripsValuesWithLineBreaks) {
  QLProperty r = Record({{"A", "1\r\n2\n3\r4"}, {"B", "中文"}, {"C", ""}});
  QLProperty back;
  back.FromString(r.ToString());
  EXPECT_EQ(back, r);
}

TEST(QLProperty, SeparatorInsideValueComesBackAsTwoFields) {
  QLProperty r = Record({{"A", "x ;B=y"}});
  QLProperty back;
  back.FromString(r.ToString());
  // A separator inside a value is written unchanged, so reading splits it into a second field.
  EXPECT_EQ(back, Record({{"A", "x"}, {"B", "y"}}));
}

TEST(QLPropertyVector, WritesEveryRecordWithSeparator) {
  QLPropertyVector v;
  EXPECT_EQ(v.ToString(), "");
  v.push_back(Record({{"A", "1"}}));
  v.push_back(QLProperty());
  v.push_back(Record({{"B", "2"}, {"C", "3"}}));
  // An empty record still gets its own line, and every record, including the last, is followed by
  // CR LF.
  EXPECT_EQ(v.ToString(), "A=1\r\n\r\nB=2 ;C=3\r\n");
}

TEST(QLPropertyVector, ReadsSectionBody) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<QLProperty> expected;
  } cases[] = {
      {"crlf lines", "A=1\r\nB=2\r\n", {Record({{"A", "1"}}), Record({{"B", "2"}})}},
      {"lf lines, last without lf", "A=1\nB=2", {Record({{"A", "1"}}), Record({{"B", "2"}})}},
      {"comments", "#X=1\r\n  ;X=1\r\n\t#Y=2\nA=1\n", {Record({{"A", "1"}})}},
      {"one-byte and empty lines skipped", "x\r\n\r\n\nA=1\r\n", {Record({{"A", "1"}})}},
      {"two-byte line without = gives an empty record", "xy\n", {QLProperty()}},
      {"no lf at all", "A=1 ;B=2", {Record({{"A", "1"}, {"B", "2"}})}},
      {"lone CR stays inside a line", "A=1\rB=2\n", {Record({{"A", "1\rB=2"}})}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QLPropertyVector v;
    // The placeholder record put in before reading must be dropped. A two-byte line without '='
    // gives an empty record, while one-byte and empty lines give none.
    v.emplace_back();
    v.FromString(c.text);
    ASSERT_EQ(v.size(), c.expected.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], c.expected[i]) << "record " << i;
  }
}

TEST(QLPropertyVector, RefusesSeparatorsItCannotRead) {
  QLPropertyVector v;
  // Reading with "|" and "\n" as separators throws instead of splitting the text in some other
  // way.
  EXPECT_THROW(v.FromString("A=1|B=2", "|", "\n"), std::exception);
}
