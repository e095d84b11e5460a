// The reference resource library through its named entries.
#include <gtest/gtest.h>

#include "contracts/LdbContract.h"
#include "core/CodePage.h"
#include "core/QLPropertyVector.h"
#include "tests/support/ModuleTestSupport.h"

namespace {

using kvtest::TScopedEnv;
using kvtest::TTempDir;

// Texts of the tests (GBK literals here, written out as UTF-8 like the
// project's file).
constexpr const char* kTexts =
    "# test texts\n"
    "BLCOM01\t通讯库加载失败\t通訊庫載入失敗\tThe communication library could not be loaded\n"
    "AP00003\t最多导入%1笔，%%\t最多匯入%1筆，%%\tAt most %1 rows, %%\n"
    "APCEN01\t客户%1的账户%2不符\t客戶%1的帳戶%2不符\tAccount %2 of client %1 does not qualify\n"
    "-\t支付经办\t支付經辦\tPayment entry\n"
    "@TPaymentFrm.btnAdd.Caption\t经办\t經辦\tEnter\n"
    "@TPaymentFrm.lblPay.Caption\t付款方\t付款方\tPayer\n"
    "@TPaymentFrm.lvRows.Columns[2].Caption\t金额\t金額\tAmount\n"
    "@TPaymentFrmX.btnAdd.Caption\t别的\t別的\tOther\n";

// Records a test failure if the text cannot be converted, and returns whatever out holds.
std::string Big5(const char* gbk) {
  std::string out;
  EXPECT_TRUE(ConvertCodePage(gbk, CodePage::Gbk, CodePage::Big5, out));
  return out;
}

class ResourceLibraryTest : public ::testing::Test {
 protected:
  // Runs after every member, including the loaded library, has been built; KV_MESSAGES_FILE
  // already names this path.
  ResourceLibraryTest() { kvtest::WriteFile(dir_ / "messages.tsv", GbkToUtf8(kTexts)); }

  template <typename Fn>
  Fn Entry(const char* name) {
    auto entry = reinterpret_cast<Fn>(library_.ProcByName(name));
    // A missing entry is reported by name, and null is returned.
    if (entry == nullptr) ADD_FAILURE() << "no entry " << name;
    return entry;
  }
  // The block of a call, freed; nullopt when the call failed.
  template <typename Call>
  std::optional<std::string> Block(Call call) {
    char* block = nullptr;
    int length = 0;
    // Entries return 0 on success; only then is the block copied, with its reported length.
    int rc = call(&block, &length);
    std::optional<std::string> out;
    if (rc == 0) out = std::string(block != nullptr ? block : "", static_cast<size_t>(length));
    if (block != nullptr) Entry<QLLdbFreeBuffer>("FreeBuffer")(block);
    return out;
  }
  // kind 5 and flag 0 are what the cases use. The last checks show that flag 1 puts the code
  // before the text and kind 4 yields nothing.
  std::optional<std::string> Message(const std::string& text, int charset, unsigned char flag = 0, int kind = 5) {
    return Block([&](char** b, int* l) {
      return Entry<QLLdbGetString>("GetString")(text.data(), static_cast<int>(text.size()), charset, kind, flag, b, l);
    });
  }
  std::optional<int> Charset() {
    int charset = 0;
    // A non-zero return means no charset, so nullopt is returned rather than a value.
    if (Entry<QLLdbGetCurrentCharset>("GetCurrentCharset")(&charset) != 0) return std::nullopt;
    return charset;
  }

  TTempDir dir_;
  TScopedEnv texts_{"KV_MESSAGES_FILE", dir_ / "messages.tsv"};
  // KV_CHARSET is unset and KV_REGISTRY points into the temporary folder, so no outside setting
  // chooses the charset.
  TScopedEnv charset_{"KV_CHARSET", std::nullopt};
  TScopedEnv registry_{"KV_REGISTRY", dir_ / "registry.ini"};
  // Declared last so that dir_ and the environment are ready before the fresh copy loads.
  QLLibrary library_ = kvtest::LoadFreshCopy(KV_LDB_LIBRARY, dir_.Path());
};

TEST_F(ResourceLibraryTest, MessageTextsInEachLanguageWithParameters) {
  struct Case {
    const char* text;
    int charset;
    std::optional<std::string> words;
  } cases[] = {
      {"BLCOM01", 936, std::string("通讯库加载失败")},
      {"BLCOM01", 950, Big5("通訊庫載入失敗")},
      {"BLCOM01", 437, std::string("The communication library could not be loaded")},
      {"AP00003  ;500", 437, std::string("At most 500 rows, %")},
      {"AP00003  ;500", 936, std::string("最多导入500笔，%")},
      {"APCEN01  ;C001 ;755-1", 437, std::string("Account 755-1 of client C001 does not qualify")},
      {"APCEN01  ;C001", 437, std::string("Account  of client C001 does not qualify")},
      {"APCEN01", 437, std::string("Account  of client  does not qualify")},
      {"BLXXX99", 936, std::nullopt},
      {"BLCOM01", 1252, std::nullopt},
  };
  // Parameters follow the padded code after ' ;'. 936, 950 and 437 pick the simplified,
  // traditional (returned as Big5) and English columns. %1 and %2 are filled in, a missing
  // parameter becomes empty and %% becomes %. An unknown code, or a charset such as 1252, fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.charset));
    EXPECT_EQ(Message(c.text, c.charset), c.words);
  }
  EXPECT_EQ(Message("BLCOM01", 437, 1), "BLCOM01 The communication library could not be loaded");
  EXPECT_EQ(Message("BLCOM01", 437, 0, 4), std::nullopt) << "only message texts are kept";
}

TEST_F(ResourceLibraryTest, CurrentCharsetFromTheSettings) {
  EXPECT_EQ(Charset(), 936) << "default";
  {
    TScopedEnv env("KV_CHARSET", "950");
    EXPECT_EQ(Charset(), 950);
  }
  {
    TScopedEnv env("KV_CHARSET", "1252");
    EXPECT_EQ(Charset(), std::nullopt) << "an unknown code page is a failure, not a guess";
  }
  // With KV_CHARSET unset, Init reads Charset from the registry key of the application it is
  // given.
  TRegistry(dir_ / "registry.ini").Write("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Counter\\Application", "Charset", "437");
  Entry<QLLdbInit>("Init")("Counter", "");
  EXPECT_EQ(Charset(), 437);
  EXPECT_EQ(Entry<QLLdbSetCurrentLanguage>("SetCurrentLanguage")(950), 0);
  EXPECT_EQ(Charset(), 950);
  // Language 1 is rejected, and the current charset stays at 950.
  EXPECT_NE(Entry<QLLdbSetCurrentLanguage>("SetCurrentLanguage")(1), 0);
  EXPECT_EQ(Charset(), 950);
}

TEST_F(ResourceLibraryTest, GbToBig5WritesSimplifiedCharactersTraditionallyAndBig5ToGbKeepsThem) {
  auto convert = [&](const char* entry, const std::string& text) {
    return Block([&](char** b, int* l) {
      return Entry<QLLdbConvert>(entry)(text.data(), static_cast<int>(text.size()), b, l);
    });
  };
  std::string big5 = Big5("經辦 A1");
  // Big52GB gives the GBK form of the same traditional characters rather than simplifying them;
  // ASCII passes through.
  EXPECT_EQ(convert("Big52GB", big5), std::string("經辦 A1"));
  EXPECT_EQ(convert("GB2Big5", "經辦 A1"), big5);
  // Empty input succeeds with empty output.
  EXPECT_EQ(convert("GB2Big5", ""), "");
  // Simplified characters, which Big5 lacks, in their traditional forms.
  EXPECT_EQ(convert("GB2Big5", "经办 账户"), Big5("經辦 賬戶"));
  // A traditional request reaches the server as the same characters in GBK.
  EXPECT_EQ(convert("Big52GB", Big5("經辦 賬戶")), std::string("經辦 賬戶"));
  // Not GBK at all: nothing to convert.
  EXPECT_EQ(convert("GB2Big5", std::string("\x81", 1)), std::nullopt);
}

TEST_F(ResourceLibraryTest, MappedStringsAndWindowTexts) {
  auto mapped = [&](const std::string& text, int charset) {
    return Block([&](char** b, int* l) {
      return Entry<QLLdbGetMappedString>("GetMappedString")(text.data(), static_cast<int>(text.size()), charset, b, l);
    });
  };
  // The text is found in any language column, and the same row is returned in the requested
  // charset. The '-' rows hold uncoded texts such as this title.
  EXPECT_EQ(mapped("支付经办", 437), "Payment entry");
  EXPECT_EQ(mapped("支付经办", 950), Big5("支付經辦"));
  EXPECT_EQ(mapped("通讯库加载失败", 437), "The communication library could not be loaded");
  EXPECT_EQ(mapped("没有的文字", 437), std::nullopt);
  EXPECT_EQ(mapped("没有的文字", 936), "没有的文字") << "simplified Chinese is the texts' own language";

  auto vcl = [&](const char* form, int charset) {
    return Block([&](char** b, int* l) { return Entry<QLLdbGetVCLString>("GetVCLString")(form, charset, b, l); });
  };
  QLPropertyVector records;
  // The form's '@' lines become records; after the form name, the first dot splits control from
  // property.
  records.FromString(*vcl("TPaymentFrm", 437));
  ASSERT_EQ(records.size(), 3u) << "texts of TPaymentFrmX are not TPaymentFrm's";
  EXPECT_EQ(records[0].GetValue("control"), "btnAdd");
  EXPECT_EQ(records[0].GetValue("property"), "Caption");
  EXPECT_EQ(records[0].GetValue("content"), "Enter");
  // A property may hold a dot; a control's name never does.
  EXPECT_EQ(records[2].GetValue("control"), "lvRows");
  EXPECT_EQ(records[2].GetValue("property"), "Columns[2].Caption");
  EXPECT_EQ(records[2].GetValue("content"), "Amount");
  // An unknown form succeeds with an empty block instead of failing.
  EXPECT_EQ(vcl("TUnknownFrm", 437), "");
}

TEST_F(ResourceLibraryTest, ImagesComeOnlyFromTheImagesFolder) {
  kvtest::WriteFile(dir_ / "install/Images/menu.png", "PNG");
  kvtest::WriteFile(dir_ / "install/secret.txt", "secret");
  // The second argument is the install folder, and images are served from its Images subfolder.
  Entry<QLLdbInit>("Init")("Counter", (dir_ / "install").c_str());
  auto image = [&](const char* name) {
    return Block([&](char** b, int* l) { return Entry<QLLdbGetImage>("GetImage")(name, b, l); });
  };
  EXPECT_EQ(image("menu.png"), "PNG");
  // Parent references, absolute paths, a path that climbs out after a subfolder, an empty name and
  // a missing file must all fail.
  for (const char* name : {"../secret.txt", "/etc/passwd", "..", "sub/../../secret.txt", "", "missing.png"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(image(name), std::nullopt);
  }
}

TEST_F(ResourceLibraryTest, MalformedTextsFileLeavesNoTexts) {
  // Two fields where four are expected makes the file malformed.
  kvtest::WriteFile(dir_ / "bad.tsv", "BLCOM01\tonly two fields\n");
  EXPECT_NE(Entry<QLLdbUpdateResourceDB>("UpdateResourceDB")((dir_ / "bad.tsv").c_str()), 0);
  TScopedEnv bad("KV_MESSAGES_FILE", dir_ / "bad.tsv");
  // After UnLoad, with the variable now naming the bad file, even BLCOM01 has no text.
  Entry<QLLdbUnLoad>("UnLoad")();
  EXPECT_EQ(Message("BLCOM01", 936), std::nullopt);
}

// The project's texts: they load, and every code has words in all three
// languages.
TEST(ProjectMessageTexts, LoadAndCoverEveryLanguage) {
  // Loads the project's real texts file and asks for every code in all three charsets.
  TTempDir dir;
  TScopedEnv texts("KV_MESSAGES_FILE", KV_MESSAGES_SOURCE);
  QLLibrary library = kvtest::LoadFreshCopy(KV_LDB_LIBRARY, dir.Path());
  auto getString = reinterpret_cast<QLLdbGetString>(library.ProcByName("GetString"));
  auto freeBuffer = reinterpret_cast<QLLdbFreeBuffer>(library.ProcByName("FreeBuffer"));
  std::string source = kvtest::ReadFile(KV_MESSAGES_SOURCE);
  int codes = 0;
  size_t start = 0;
  while (start < source.size()) {
    size_t end = source.find('\n', start);
    std::string line = source.substr(start, end - start);
    start = end == std::string::npos ? source.size() : end + 1;
    // Comment, '-' and '@' lines carry no code; every other line starts with a 7-character code.
    if (line.empty() || line[0] == '#' || line[0] == '-' || line[0] == '@') continue;
    std::string code = line.substr(0, 7);
    ++codes;
    for (int charset : {936, 950, 437}) {
      SCOPED_TRACE(code + " @" + std::to_string(charset));
      char* block = nullptr;
      int length = 0;
      // Length 7 passes the bare code with no parameters.
      ASSERT_EQ(getString(code.c_str(), 7, charset, 5, 0, &block, &length), 0);
      EXPECT_GT(length, 0);
      freeBuffer(block);
    }
  }
  // Fails if the loop found no code at all, as with an empty source.
  EXPECT_GT(codes, 0);
}

}  // namespace
