// Comma-separated text: the writer's quoting, and the reader's rules as
// the file import, the demo seed and the host read them.
#include "core/CsvText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects each record the reader hands over. A stopAfter of zero reads everything; otherwise the
// callback returns false once stopAfter records are held, so a stopAfter of 2 on three lines gets
// two. The check ties ReadCsv's result to the error text: it returns true exactly when no error
// was set.
std::vector<TCsvRecord> ReadAll(std::string_view text, const TCsvReadOptions& options, QLString& error,
                                size_t stopAfter = 0) {
  std::vector<TCsvRecord> records;
  bool read = ReadCsv(
      text,
      [&](TCsvRecord& r) {
        records.push_back(r);
        return stopAfter == 0 || records.size() < stopAfter;
      },
      error, options);
  EXPECT_EQ(read, error.empty());
  return records;
}

// Quoting happens only for a comma, a quote or any line end: "a,b" becomes "\"a,b\"", and empty or
// blank-edged values stay bare. Every line end in a quoted value is written as CR LF, so "a\nb"
// and "a\rb" both come out as "\"a\r\nb\"".
TEST(CsvText, FieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case {
    QLString value, written;
  } cases[] = {
      {"plain", "plain"},
      {"中文", "中文"},
      {"", ""},
      {" spaced ", " spaced "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\r\nb", "\"a\r\nb\""},
      {"a\nb", "\"a\r\nb\""},
      {"a\rb", "\"a\r\nb\""},
      {"\r\n\n\r", "\"\r\n\r\n\r\n\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CsvField(c.value), c.written);
    // What is written reads back as the value with its line ends made CR LF.
    QLString line;
    AppendCsvLine(line, {c.value, "x"});
    std::vector<TCsvRecord> read;
    QLString error;
    ASSERT_TRUE(ReadCsv(line, [&](TCsvRecord& r) { read.push_back(r); return true; }, error));
    ASSERT_EQ(read.size(), 1u);
    // Strips the outer quotes from a quoted expectation and then undoubles inner quotes, so "\"say
    // \"\"hi\"\"\"" gives say "hi", the value that is read back.
    QLString expected = c.written.size() >= 2 && c.written[0] == '"' ? QLString(c.written.substr(1, c.written.size() - 2)) : c.written;
    EXPECT_EQ(read[0][0], expected.Replace("\"\"", "\""));
  }
  // A heading quotes every name, even a plain one, and ends the line with CR LF.
  EXPECT_EQ(CsvHeading({"A", "B\"C"}), "\"A\",\"B\"\"C\"\r\n");
}

TEST(CsvText, ReadingRules) {
  struct Case {
    const char* name;
    QLString text;
    bool commentLines;
    std::vector<TCsvRecord> records;
    QLString error;
  } cases[] = {
      {"CR LF, lone LF, no last line end", "a,b\r\nc\nd,", false, {{"a", "b"}, {"c"}, {"d", ""}}, ""},
      {"lines of no bytes skipped", "\r\n\na\r\n\r\n", false, {{"a"}}, ""},
      {"a lone CR belongs to the field", "a\rb,c\n", false, {{"a\rb", "c"}}, ""},
      {"quoted separators, line ends and quotes", "\"a,b\",\"c\r\nd\"\"e\"\n", false, {{"a,b", "c\r\nd\"e"}}, ""},
      {"a quote inside an unquoted field is a byte", "ab\"c,d\n", false, {{"ab\"c", "d"}}, ""},
      {"text after the closing quote is kept", "\"ab\"cd,e\n", false, {{"abcd", "e"}}, ""},
      {"quote left open", "a,\"bc\r\n", false, {}, "unclosed quote"},
      {"# is a byte unless notes are asked for", "#a,b\n", false, {{"#a", "b"}}, ""},
      {"notes skipped whole, quotes and commas in them too", "# say \"x, y\n#\r\na,#b\n", true, {{"a", "#b"}}, ""},
      {"a note inside a quoted field is text", "\"a\n# b\"\n", true, {{"a\n# b"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCsvReadOptions options;
    options.CommentLines = c.commentLines;
    QLString error;
    std::vector<TCsvRecord> records = ReadAll(c.text, options, error);
    EXPECT_EQ(error, c.error);
    // Records are compared only when no error is expected; after an unclosed quote, whatever was
    // delivered before the failure is left unchecked.
    if (c.error.empty()) EXPECT_EQ(records, c.records);
  }
}

TEST(CsvText, TheReceiverStopsTheReading) {
  QLString error;
  // The callback refuses after the second record, so "c" is never delivered and no error is set.
  std::vector<TCsvRecord> records = ReadAll("a\nb\nc\n", {}, error, 2);
  EXPECT_EQ(records, (std::vector<TCsvRecord>{{"a"}, {"b"}}));
}

}  // namespace
