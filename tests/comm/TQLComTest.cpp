/*
 * Tests TQLCom, the wrapper over the communication library. Construction needs every library
 * entry. CommString sends a copy of the request stamped with a SYCOMREQX record built from
 * properties, and the reply's SYCOMRETZ code decides between returning the reply and raising a
 * "%SERVER%" text. Under charset 950 packets are converted both ways, and unreadable replies are
 * written to a log under logs/errPgk. The login variants and library services each go through
 * their own entry.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "comm/TQLCom.h"
#include "core/CodePage.h"
#include "core/TException.h"
#include "tests/support/TestHelpers.h"
#include "tests/comm/CommTestSupport.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using kvtest::RaisedBy;

// NUSAGE holds Chinese text so that the conversion tests have bytes to convert; there is no
// SYCOMREQX section, because callers may not create it.
QLIniPlus Payment() {
  QLIniPlus p;
  p.SetValue("APPAYSAVX", "TRSAMT", "000000000012345", 0);
  p.SetValue("APPAYSAVX", "NUSAGE", "货款", 0);
  p.SetValue("SYCOMSRCX", "USECOD", "APPAY", 0);
  return p;
}

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps the CRLF line ends that the log checks compare against.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST_F(CommTest, ConstructionNeedsEveryEntry) {
  EXPECT_EQ(RaisedBy([] { TQLCom com(nullptr, "KVPayment"); }), "BLCOM01");
  // Ordinals 1 to 18 except 10: construction fails with BLCOM01 when any single one of these is
  // missing.
  for (int ordinal : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18}) {
    SCOPED_TRACE("missing ordinal " + std::to_string(ordinal));
    fake_->missingOrdinals = {ordinal};
    EXPECT_EQ(RaisedBy([&] { MakeCom(); }), "BLCOM01");
  }
  fake_->missingOrdinals = {10};  // not part of the contract
  EXPECT_NO_THROW(MakeCom());
}

TEST_F(CommTest, RequestIsStampedAndSentWithTheTransactionCode) {
  // These properties become the stamp: VersionID as GRPIDT, Version as CLTVER and ISNEWVER as
  // NCTFLG, next to APPNAM, the name the object was made with.
  properties_ = {{"BaseInfo.VersionID", "QORBANK"}, {"BaseInfo.Version", "5.2.1"}, {"CLINTVER.ISNEWVER", "Y"}};
  auto com = MakeCom();
  const QLIniPlus request = Payment();
  // Two answers are queued because the test makes two exchanges; the second answer serves the call
  // after the property change.
  AnswerOk("APPAYSAV");
  AnswerOk("APPAYSAV");
  com->CommString("APPAYSAV", request, 6);

  ASSERT_EQ(fake_->calls.size(), 1u);
  EXPECT_EQ(fake_->calls[0].ordinal, kQLComCommString);
  EXPECT_EQ(fake_->calls[0].code, "APPAYSAV");
  EXPECT_EQ(fake_->calls[0].mode, 6);
  QLIniPlus sent = Sent(0);
  EXPECT_EQ(sent.GetSection("APPAYSAVX"), request.GetSection("APPAYSAVX"));
  EXPECT_EQ(sent.GetValue("SYCOMSRCX", "USECOD"), "APPAY");
  QLProperty stamp;
  ASSERT_TRUE(sent.GetRecord("SYCOMREQX", 0, stamp));
  EXPECT_EQ(stamp, (QLProperty{{"APPNAM", "KVPayment"}, {"GRPIDT", "QORBANK"}, {"CLTVER", "5.2.1"}, {"NCTFLG", "Y"}}));
  EXPECT_EQ(sent.GetRecordCount("SYCOMREQX"), 1);
  // The caller's packet stays as it was.
  EXPECT_FALSE(request.HasSection("SYCOMREQX"));

  // Properties are read anew for every request.
  properties_["CLINTVER.ISNEWVER"] = "N";
  // The changed ISNEWVER shows up in the next stamp, so properties are not cached.
  com->CommString("APPAYSAV", request, 6);
  EXPECT_EQ(Sent(1).GetValue("SYCOMREQX", "NCTFLG"), "N");
}

// A caller's SYCOMREQX section is refused before any exchange takes place.
TEST_F(CommTest, CallerMayNotCreateTheSystemSection) {
  auto com = MakeCom();
  QLIniPlus request = Payment();
  request.SetValue("SYCOMREQX", "APPNAM", "forged", 0);
  EXPECT_EQ(RaisedBy([&] { com->CommString("APPAYSAV", request, 6); }),
            "SYCOMREQX是系统Section段，不允许业务程序使用。");
  EXPECT_TRUE(fake_->calls.empty());
}

TEST_F(CommTest, SuccessReturnsTheWholeReply) {
  auto com = MakeCom();
  QLIniPlus extra;
  extra.SetValue("APPAYSAVZ", "BUSNBR", "P0000123", 0);
  extra.SetValue("SYCOMRETZ", "ERRMSG", "交易成功", 0);
  // Only a success code returns the reply, and it returns the whole packet, including ERRMSG.
  Answer(Reply("0000000", extra));
  QLIniPlus reply = com->CommString("APPAYSAV", Payment(), 6);
  EXPECT_EQ(reply.GetValue("APPAYSAVZ", "BUSNBR"), "P0000123");
  EXPECT_EQ(reply.GetValue("SYCOMRETZ", "ERRMSG"), "交易成功");
}

// Only the seven-zero code is success: eight or six zeros fail like any server code. Without a
// SYCOMRETZ record the call raises BLCOM02, a library refusal raises the library's own text, and
// text that is not a packet raises the parse failure.
TEST_F(CommTest, FailedRepliesRaiseTheirText) {
  QLIniPlus failure;
  failure.SetValue("SYCOMRETZ", "ERRMSG", "账户不存在", 0);
  failure.SetValue("SYCOMRETZ", "ERRDTL", "ACTNBR=123", 0);
  QLIniPlus emptyRetz;
  emptyRetz.SetSection("SYCOMRETZ", QLPropertyVector());
  emptyRetz.SetValue("APPAYSAVZ", "BUSNBR", "1", 0);
  QLIniPlus noRetz;
  noRetz.SetValue("APPAYSAVZ", "BUSNBR", "1", 0);

  struct Row {
    const char* label;
    bool libraryOk;
    std::string replyOrError;
    QLString raised;
  } rows[] = {
      {"eight zeros", true, Reply("00000000", failure), "%SERVER%\r\n00000000\r\n账户不存在\r\nACTNBR=123"},
      {"six zeros", true, Reply("000000", failure), "%SERVER%\r\n000000\r\n账户不存在\r\nACTNBR=123"},
      {"server code", true, Reply("SVBUS01", failure), "%SERVER%\r\nSVBUS01\r\n账户不存在\r\nACTNBR=123"},
      {"no SYCOMRETZ", true, noRetz.ToXml(), "BLCOM02"},
      {"SYCOMRETZ without record", true, emptyRetz.ToXml(), "BLCOM02"},
      {"library refuses", false, "Cannot connect to the treasury server", "Cannot connect to the treasury server"},
      {"not a packet", true, "<html>502 Bad Gateway</html>", "Failure to parse package[xml]!"},
  };
  const kvtest::TTempDir root("kv-comm-rows");
  // Unreadable replies are logged under the root directory, so it points at a temporary folder.
  properties_["LocalFile.RootDir"] = root.Path() + "/";
  auto com = MakeCom();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.libraryOk) Answer(row.replyOrError);
    else Fail(row.replyOrError);
    EXPECT_EQ(RaisedBy([&] { com->CommString("APPAYSAV", Payment(), 6); }), row.raised);
  }
}

// Under charset 437 the code is looked up with its ERRPAM parameters joined as "code  ;params",
// for example "APPSA85  ;100.00 ;CNY". The words found replace both ERRMSG and ERRDTL, and an
// unknown code stands in for both.
TEST_F(CommTest, EnglishOperatorsGetTheCodeInWords) {
  fake_->charset = 437;
  fake_->messages["SVBUS01"] = "Account not found.";
  fake_->messages["APPSA85  ;100.00 ;CNY"] = "Amount 100.00 CNY needs confirmation.";
  struct Row {
    const char* label;
    const char* code;
    const char* parameters;
    QLString raised;
  } rows[] = {
      {"code alone", "SVBUS01", "", "%SERVER%\r\nSVBUS01\r\nAccount not found.\r\nAccount not found."},
      {"code with parameters", "APPSA85", "100.00 ;CNY",
       "%SERVER%\r\nAPPSA85\r\nAmount 100.00 CNY needs confirmation.\r\nAmount 100.00 CNY needs confirmation."},
      {"unknown code stays", "SVXXX99", "", "%SERVER%\r\nSVXXX99\r\nSVXXX99\r\nSVXXX99"},
  };
  auto com = MakeCom();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    QLIniPlus failure;
    failure.SetValue("SYCOMRETZ", "ERRMSG", "中文说明", 0);
    failure.SetValue("SYCOMRETZ", "ERRDTL", "中文明细", 0);
    failure.SetValue("SYCOMRETZ", "ERRPAM", row.parameters, 0);
    Answer(Reply(row.code, failure));
    EXPECT_EQ(RaisedBy([&] { com->CommString("APPAYSAV", Payment(), 6); }), row.raised);
  }
  // Simplified Chinese keeps the server's own words.
  fake_->charset = 936;
  QLIniPlus failure;
  failure.SetValue("SYCOMRETZ", "ERRMSG", "中文说明", 0);
  Answer(Reply("SVBUS01", failure));
  // Under 936 ERRMSG is kept; with no ERRDTL the text ends with an empty line.
  EXPECT_EQ(RaisedBy([&] { com->CommString("APPAYSAV", Payment(), 6); }), "%SERVER%\r\nSVBUS01\r\n中文说明\r\n");
}

// Under 950 Big5 values in the request are sent as GB, and GB text in the reply comes back as
// Big5.
TEST_F(CommTest, TraditionalChineseTravelsAsGbAndComesBackAsBig5) {
  fake_->charset = 950;
  auto com = MakeCom();
  QLIniPlus request;
  request.SetValue("APPAYSAVX", "NUSAGE", GbkToBig5("付款"), 0);
  QLIniPlus extra;
  extra.SetValue("APPAYSAVZ", "RMKTXT", "交易成功", 0);
  Answer(Reply("0000000", extra));

  QLIniPlus reply = com->CommString("APPAYSAV", request, 6);
  EXPECT_EQ(Sent(0).GetValue("APPAYSAVX", "NUSAGE"), "付款");
  EXPECT_EQ(reply.GetValue("APPAYSAVZ", "RMKTXT"), GbkToBig5("交易成功"));

  // The text form is converted in place.
  QLString text = request.ToXml();
  AnswerOk("APPAYSAV");
  // The text overload converts its argument in place, so afterwards text equals exactly what was
  // sent.
  com->CommString("APPAYSAV", text, 6);
  EXPECT_EQ(text, fake_->calls[1].request);
  EXPECT_NE(text.find("付款"), std::string::npos);

  // With 936 nothing is converted, not even bytes that read as Big5.
  fake_->charset = 936;
  AnswerOk("APPAYSAV");
  com->CommString("APPAYSAV", request, 6);
  EXPECT_EQ(Sent(2).GetValue("APPAYSAVX", "NUSAGE"), GbkToBig5("付款"));

  // A reply without a Big5 form is kept in the log rather than read as empty.
  fake_->charset = 950;
  const kvtest::TTempDir root("kv-comm-big5");
  properties_["LocalFile.RootDir"] = root.Path() + "/";
  QLIniPlus simplified;
  simplified.SetValue("APPAYSAVZ", "RMKTXT", "货款", 0);
  Answer(Reply("0000000", simplified));
  EXPECT_EQ(RaisedBy([&] { com->CommString("APPAYSAV", request, 6); }), "Failure to convert package[GB->Big5]!");
  const std::string logged = ReadFile(com->getLogFileName("APPAYSAV"));
  EXPECT_NE(logged.find("货款"), std::string::npos);
}

// A failing charset lookup, a missing resource library or a failed Big5-to-GB conversion each
// raise before anything is sent; the empty call list at the end covers all three.
TEST_F(CommTest, NothingIsSentWithoutACharacterSetOrAConvertibleRequest) {
  auto com = MakeCom();
  fake_->charsetFails = true;
  EXPECT_EQ(RaisedBy([&] { com->CommString("APPAYSAV", Payment(), 6); }), "Get current charset failed.");
  Globals().Ldb = nullptr;
  fake_->charsetFails = false;
  EXPECT_EQ(RaisedBy([&] { com->CommString("APPAYSAV", Payment(), 6); }), "Get current charset failed.");
  Globals().Ldb = ldb_.get();

  // A failed Big5 conversion would otherwise send an empty request.
  fake_->charset = 950;
  fake_->conversionFails = true;
  EXPECT_EQ(RaisedBy([&] { com->CommString("APPAYSAV", Payment(), 6); }), "Failure to convert package[Big5->GB]!");
  EXPECT_TRUE(fake_->calls.empty());
}

class ErrorPacketLogTest : public CommTest {
 protected:
  void SetUp() override {
    CommTest::SetUp();
    // UTC makes the timestamps in log names and lines follow the fixture's clock alone.
    setenv("TZ", "UTC", 1);
    tzset();
    // No separator at the end: the folder is joined all the same.
    properties_["LocalFile.RootDir"] = root_.string();
  }
  kvtest::TTempDir rootDir_{"kv-comm-log"};
  fs::path root_ = rootDir_.Path();
};

// Both unreadable replies fall in the same second, so they are appended to one file named
// code_YYYYMMDDhhmmss.log, one "[time][INFO]" line each, ended by CRLF.
TEST_F(ErrorPacketLogTest, UnreadableRepliesOfOneSecondShareOneFile) {
  auto com = MakeCom();
  Answer("garbage one");
  Answer("<elXmlIniPlus><Section>");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(RaisedBy([&] { com->CommString("APSTM04", Payment(), 6); }), "Failure to parse package[xml]!");

  const fs::path file = root_ / "logs" / "errPgk" / "APSTM04_20090305080706.log";
  EXPECT_EQ(com->getLogFileName("APSTM04"), file.string());
  EXPECT_EQ(ReadFile(file),
            "[2009-03-05 08:07:06][INFO]garbage one\r\n"
            "[2009-03-05 08:07:06][INFO]<elXmlIniPlus><Section>\r\n");

  // The next second starts a new file.
  now_ += 1;
  Answer("garbage three");
  RaisedBy([&] { com->CommString("APSTM04", Payment(), 6); });
  EXPECT_TRUE(fs::exists(root_ / "logs" / "errPgk" / "APSTM04_20090305080707.log"));
}

TEST_F(ErrorPacketLogTest, FileNameKeepsOnlyLettersAndDigitsOfTheCode) {
  auto com = MakeCom();
  Answer("garbage");
  // From "../../etc/AP 01" only letters and digits are kept, giving "etcAP01", so the log stays
  // inside errPgk.
  RaisedBy([&] { com->CommString("../../etc/AP 01", Payment(), 6); });
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root_))
    if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), root_).string());
  EXPECT_EQ(names, std::vector<std::string>{"logs/errPgk/etcAP01_20090305080706.log"});
}

TEST_F(CommTest, LoginVariantsUseTheirOwnEntries) {
  properties_["BaseInfo.VersionID"] = "QORBANK";
  auto com = MakeCom();
  // The secret holds a NUL byte; comparing it with its length 5 shows it is passed through whole.
  const QLString secret("pw\0rd", 5);  // any byte, passed with its length
  struct Row {
    const char* label;
    int ordinal;
    std::function<QLIniPlus()> call;
  } rows[] = {
      {"login", kQLComCommLogin, [&] { return com->CommLogin("SYUSRLGN", Payment(), 6); }},
      {"certificate login", kQLComCommCertLogin, [&] { return com->CommCertLogin("SYUSRLGN", Payment(), 6); }},
      {"logoff", kQLComCommLogoff, [&] { return com->CommLogoff("SYUSRLGF", Payment(), 6); }},
      {"check user", kQLComCommCheckUser, [&] { return com->CommCheckUser("U001", secret, "SYUSRLGN", Payment(), 6); }},
      {"new certificate login", kQLComCommCertLoginNew,
       [&] { return com->CommCertLoginNew("U001", secret, "SYUSRLGN", Payment(), 6); }},
  };
  // Each variant goes through its own library entry with the mode given, is stamped like
  // CommString, and raises the server text on failure.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    fake_->calls.clear();
    QLIniPlus failure;
    failure.SetValue("SYCOMRETZ", "ERRMSG", "用户号或密码错误", 0);
    Answer(Reply("SVLGN01", failure));
    EXPECT_EQ(RaisedBy([&] { row.call(); }), "%SERVER%\r\nSVLGN01\r\n用户号或密码错误\r\n");
    ASSERT_EQ(fake_->calls.size(), 1u);
    EXPECT_EQ(fake_->calls[0].ordinal, row.ordinal);
    EXPECT_EQ(fake_->calls[0].mode, 6);
    EXPECT_EQ(Sent(0).GetValue("SYCOMREQX", "GRPIDT"), "QORBANK");
    // Only the check-user and new certificate login variants pass the user and secret on, as first
    // and second.
    if (row.ordinal == kQLComCommCheckUser || row.ordinal == kQLComCommCertLoginNew) {
      EXPECT_EQ(fake_->calls[0].first, "U001");
      EXPECT_EQ(fake_->calls[0].second, secret);
    }
  }
}

TEST_F(CommTest, LibraryServicesRaiseTheLibraryTextAndGiveBlocksBack) {
  auto com = MakeCom();

  Fail("bad settings");
  EXPECT_EQ(RaisedBy([&] { com->InitCom(nullptr, true, "URL=x"); }), "bad settings");
  EXPECT_EQ(fake_->calls.back().request, "URL=x");
  Fail("server down");
  EXPECT_EQ(RaisedBy([&] { com->TestCom("ping"); }), "server down");
  Fail("no thread data");
  EXPECT_EQ(RaisedBy([&] { com->InitThreadGlobalData(4242); }), "no thread data");
  EXPECT_EQ(fake_->calls.back().value, 4242u);
  Fail("no properties");
  EXPECT_EQ(RaisedBy([&] { com->DownloadProp(); }), "no properties");
  EXPECT_EQ(com->Release(), 7);

  fake_->comInfo = "URL=http://127.0.0.1:8380 ;SESSION=Y";
  QLProperty info;
  com->GetComInfo(info);
  EXPECT_EQ(info, (QLProperty{{"SESSION", "Y"}, {"URL", "http://127.0.0.1:8380"}}));

  QLString ext;
  Answer("status text");
  // RequestExt returns the status 200 and puts the answer text in ext.
  EXPECT_EQ(com->RequestExt(false, 3, "GET", "/health", "", "", "", "", ext), 200);
  EXPECT_EQ(ext, "status text");

  QLString content = "untouched";
  // A failed GetFile leaves content as it was; a successful one copies every byte, including the
  // NUL.
  Fail("no such file");
  EXPECT_EQ(RaisedBy([&] { com->GetFile("MENU.INI", content); }), "no such file");
  EXPECT_EQ(content, "untouched");
  Answer(std::string("bin\0ary", 7));
  com->GetFile("MENU.INI", content);
  EXPECT_EQ(content, QLString("bin\0ary", 7));

  QLString second;
  Fail("attachment gone");
  EXPECT_EQ(RaisedBy([&] { com->DownloadAttachFile("ATH001", content, second); }), "attachment gone");
  Answer("file bytes");
  com->DownloadAttachFile("ATH001", content, second);
  EXPECT_EQ(content, "file bytes");
  EXPECT_EQ(second, "second");
}

TEST_F(CommTest, UploadedFileNameIsConvertedUnderBig5) {
  // UploadAttachFile returns the library's attachment number; the file name goes as the code and
  // the content keeps its NUL.
  fake_->attachNumber = "ATH20090305001";
  auto com = MakeCom();
  AnswerOk("合同.pdf");
  AnswerOk("合同.pdf");
  EXPECT_EQ(com->UploadAttachFile("合同.pdf", QLString("%PDF\0", 5)), "ATH20090305001");
  EXPECT_EQ(fake_->calls.back().code, "合同.pdf");
  EXPECT_EQ(fake_->calls.back().request, std::string("%PDF\0", 5));

  // Under 950 a Big5 file name is sent as GB.
  fake_->charset = 950;
  com->UploadAttachFile(GbkToBig5("合同.pdf"), "x");
  EXPECT_EQ(fake_->calls.back().code, "合同.pdf");

  Fail("too large");
  EXPECT_EQ(RaisedBy([&] { com->UploadAttachFile("a.pdf", "x"); }), "too large");
}
