// kvtool packet runs as a separate process here, as support staff use it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/CodePage.h"
#include "core/QLIniPlus.h"
#include "tests/support/KvToolRun.h"

namespace {

using Result = kvtest::KvToolResult;

// The process id in the name keeps parallel runs of this test program apart. The files stay in the
// test temp folder afterwards.
std::string TempPath(const std::string& name) {
  return std::string(::testing::TempDir()) + "/kvtool_packet_" + std::to_string(::getpid()) + "_" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs kvtool with the blank-separated `args` and `input` on standard input.
Result Kvtool(const std::string& args, const std::string& input) {
  // Arguments are split at blanks, so no single argument may contain one. The file path in
  // ReadsAFileArgument relies on this.
  std::vector<std::string> words;
  std::istringstream split(args);
  for (std::string w; split >> w;) words.push_back(w);
  return kvtest::RunKvtool(words, input);
}

// The sample has GBK text and a value with CRLF, LF and lone CR breaks. It has a second record at
// index 1, characters that matter to both XML and the line form, an empty section, and names
// differing only in case. This gives each round trip the hard cases.
QLIniPlus SamplePacket() {
  QLIniPlus p;
  p.SetValue("APPAYSAVX", "REVNAM", "深圳市华南贸易有限公司");
  p.SetValue("APPAYSAVX", "TRSAMT", "125000.50");
  p.SetValue("APPAYSAVX", "NUSAGE", "货款\r\n第二行\n第三行\r末");
  p.SetValue("APPAYSAVX", "REVNAM", "收款人乙", 1);
  p.SetValue("APPAYSAVX", "BUSNAR", "a=b;c<d>&\"e\"", 1);
  p.SetSection("EMPTY", QLPropertyVector());
  p.SetValue("B", "a", "1");
  p.SetValue("a", "B", "2");
  return p;
}

}  // namespace

// With --gbk both directions work on GBK bytes. The XML must equal the library's own ToXml, and
// converting it back must reproduce the original line form exactly.
TEST(KvToolPacket, LineFormRoundTripsByteForByte) {
  std::string line = SamplePacket().ToString();
  Result xml = Kvtool("packet to-xml --gbk", line);
  ASSERT_EQ(xml.status, 0) << xml.err;
  EXPECT_EQ(xml.out, SamplePacket().ToXml());
  Result back = Kvtool("packet to-ini --gbk", xml.out);
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, line);
}

// Without --gbk, input and output are UTF-8. The expected texts are therefore the GBK forms passed
// through GbkToUtf8.
TEST(KvToolPacket, XmlFormRoundTripsByteForByteThroughUtf8) {
  std::string xmlUtf8 = GbkToUtf8(SamplePacket().ToXml());
  Result line = Kvtool("packet to-ini", xmlUtf8);
  ASSERT_EQ(line.status, 0) << line.err;
  EXPECT_EQ(line.out, GbkToUtf8(SamplePacket().ToString()));
  Result xml = Kvtool("packet to-xml", line.out);
  ASSERT_EQ(xml.status, 0) << xml.err;
  EXPECT_EQ(xml.out, xmlUtf8);
}

TEST(KvToolPacket, ReadsAFileArgument) {
  std::string path = TempPath("file.ini");
  // The file is UTF-8 because no --gbk is given. Standard input is empty, so a matching output can
  // only have come from the file.
  WriteFile(path, GbkToUtf8(SamplePacket().ToString()));
  Result xml = Kvtool("packet to-xml " + path, "");
  ASSERT_EQ(xml.status, 0) << xml.err;
  EXPECT_EQ(xml.out, GbkToUtf8(SamplePacket().ToXml()));
}

TEST(KvToolPacket, RefusesBadInputWithAClearError) {
  struct Case {
    const char* name;
    std::string args, input;
    int status;
    const char* error;
  } cases[] = {
      {"invalid UTF-8", "packet to-xml", "[S]\r\nA=\xD6\xD0\r\n", 1, "not valid UTF-8"},
      {"xml of another layout", "packet to-ini", "<?xml version=\"1.0\"?><root/>", 1, "XML schema error"},
      {"section without name", "packet to-ini", "<elXmlIniPlus><Section/></elXmlIniPlus>", 1, "Section name error"},
      {"not xml", "packet to-ini --gbk", "[S]\r\nA=1\r\n", 1, "XML schema error"},
      {"missing file", "packet to-xml /nonexistent/packet.ini", "", 1, "cannot open"},
      {"unknown direction", "packet sideways", "", 2, "usage"},
      {"unknown command", "parcel to-xml", "", 2, "unknown command"},
  };
  // Status 1 marks input that cannot be converted and status 2 marks a wrong command line. In
  // every case the error goes to standard error and standard output stays empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Kvtool(c.args, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
}
