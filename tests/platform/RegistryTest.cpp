/*
 * Tests TRegistry, a file-backed store of backslash-separated keys holding named text values, and
 * the free functions that choose the file from the environment. Each test gets a fresh mkdtemp
 * folder, and the registry file sits in a "sub" folder that does not exist yet, so a first write
 * must create it. The tests check several things: round trips of arbitrary bytes, ASCII-only case
 * folding of keys and names, reading hand-edited files, and failed writes leaving the file
 * untouched. They also check permissions, symbolic links, and concurrent writers that coordinate
 * only through the file and its ".lock" companion.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QLString kAppKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Counter\\Application";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, which is why the writable string buffer is passed;
    // null means no folder was made.
    std::string pattern = (fs::temp_directory_path() / "kvregXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The "sub" folder is deliberately not created here, so tests can check that reads create
    // nothing and writes make the folder.
    path_ = (dir_ / "sub" / "registry.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The file is read in binary mode so CR LF pairs and other raw bytes are compared exactly.
  std::string FileText() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void WriteFileText(const std::string& text) const {
    fs::create_directories(fs::path(path_).parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }

  fs::path dir_;
  std::string path_;
};

}  // namespace

TEST_F(RegistryTest, WritesAndReadsBackValues) {
  TRegistry registry(path_);
  std::string error;
  ASSERT_TRUE(registry.Write(kAppKey, "InstallPath", "/opt/qor/counter", &error)) << error;
  ASSERT_TRUE(registry.Write(kAppKey, "Language", "简体中文"));
  // A second key with the same value name shows that values are kept apart by key.
  ASSERT_TRUE(registry.Write("HKEY_CURRENT_USER\\Software\\Other", "InstallPath", "/elsewhere"));

  QLString value;
  ASSERT_TRUE(registry.Read(kAppKey, "InstallPath", value));
  EXPECT_EQ(value, "/opt/qor/counter");
  ASSERT_TRUE(registry.Read(kAppKey, "Language", value));
  EXPECT_EQ(value, "简体中文");
  ASSERT_TRUE(registry.Read("HKEY_CURRENT_USER\\Software\\Other", "InstallPath", value));
  EXPECT_EQ(value, "/elsewhere");

  // Overwriting keeps one value.
  ASSERT_TRUE(registry.Write(kAppKey, "InstallPath", "/new"));
  QLProperty all;
  ASSERT_TRUE(registry.ReadKey(kAppKey, all));
  // A size of two shows the overwrite replaced InstallPath rather than adding a second entry.
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all.GetValue("InstallPath"), "/new");
  EXPECT_EQ(all.GetValue("Language"), "简体中文");
}

TEST_F(RegistryTest, AbsentFileKeyOrNameReadsFalseAndLeavesOutput) {
  TRegistry registry(path_);
  QLString value = "kept";
  QLProperty values{{"A", "1"}};
  EXPECT_FALSE(registry.Read(kAppKey, "InstallPath", value));
  EXPECT_FALSE(registry.ReadKey(kAppKey, values));
  // Reads never create the file or its folder.
  EXPECT_FALSE(fs::exists(path_));

  ASSERT_TRUE(registry.Write(kAppKey, "InstallPath", "/x"));
  EXPECT_FALSE(registry.Read(kAppKey, "Missing", value));
  // Keys match exactly, not by prefix: a subkey does not find its parent's values, and a parent
  // with only subkeys has no values of its own.
  EXPECT_FALSE(registry.Read(kAppKey + "\\Sub", "InstallPath", value));
  EXPECT_FALSE(registry.ReadKey("HKEY_LOCAL_MACHINE\\SOFTWARE", values));
  // The failed reads above leave both output arguments as they were.
  EXPECT_EQ(value, "kept");
  EXPECT_EQ(values, (QLProperty{{"A", "1"}}));
}

TEST_F(RegistryTest, NamesIgnoreAsciiCaseAndKeepFirstSpelling) {
  TRegistry registry(path_);
  ASSERT_TRUE(registry.Write(kAppKey, "InstallPath", "/a"));
  // The key and name differ only in ASCII case, so this write replaces the earlier value. The
  // ReadKey below shows the stored name keeps the spelling first written, "InstallPath", with the
  // new value "/b".
  ASSERT_TRUE(registry.Write("hkey_local_machine\\software\\qor\\counter\\application", "INSTALLPATH", "/b"));
  QLString value;
  ASSERT_TRUE(registry.Read("HKEY_LOCAL_MACHINE\\Software\\QOR\\Counter\\Application", "installpath", value));
  EXPECT_EQ(value, "/b");
  QLProperty all;
  ASSERT_TRUE(registry.ReadKey(kAppKey, all));
  EXPECT_EQ(all, (QLProperty{{"InstallPath", "/b"}}));

  // Only ASCII letters fold, not the second byte of a GBK character that
  // happens to be a letter: "乙" is B7 61, while B7 41 is another character.
  ASSERT_TRUE(registry.Write(kAppKey, "乙", "1"));
  EXPECT_FALSE(registry.Read(kAppKey, "\xB7\x41", value));
}

TEST_F(RegistryTest, AnyBytesSurviveTheFile) {
  TRegistry registry(path_);
  struct Row {
    const char* label;
    std::string name;
    std::string value;
  };
  // Each row holds bytes that a line-based key=value file would otherwise split, trim, unescape or
  // take for a header or comment.
  const std::vector<Row> rows = {
      {"CR LF", "Note", "line 1\r\nline 2\nline 3\r"},
      {"blanks at the ends", "  Padded ", "  two blanks  "},
      {"percent and equals", "a=b%", "x=%41%"},
      {"header look-alike", "[Fake]", "[Fake]"},
      {"comment look-alike", ";Name", "#value"},
      {"escape texts of packets", "Escape", "<+Rx7Ytsc/> ;K=V"},
      {"NUL and tab", std::string("n\0ul", 4), std::string("\t\0\x01", 3)},
      {"empty value", "Empty", ""},
      {"GBK with bracket trail bytes", "圹", "踇]圹["},
  };
  // All rows go into one key before any read, so each write must preserve the values written
  // before it.
  for (const Row& row : rows) ASSERT_TRUE(registry.Write(kAppKey, row.name, row.value)) << row.label;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    QLString value;
    ASSERT_TRUE(registry.Read(kAppKey, row.name, value));
    EXPECT_EQ(value, row.value);
  }
  // Keys too may hold such bytes.
  const std::string oddKey = " HKEY_CURRENT_USER\\中文\\[x]\r\n";
  // This key has a leading blank, Chinese text, brackets and a trailing CR LF. Reading "v" under
  // kAppKey fails below, showing the odd key was not trimmed or merged into another.
  ASSERT_TRUE(registry.Write(oddKey, "v", "1"));
  QLString value;
  ASSERT_TRUE(registry.Read(oddKey, "v", value));
  EXPECT_EQ(value, "1");
  EXPECT_FALSE(registry.Read(kAppKey, "v", value));
}

TEST_F(RegistryTest, ReadsAHandEditedFile) {
  // The file has a leading comment, a header with blanks around it, blanks around "=", a line
  // without "=", and the same header twice. ReadKey trims names and values, drops the comment and
  // the stray line, and merges the repeated section into one key.
  WriteFileText(
      "; written by the installer\r\n"
      "  [HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Counter\\Application]  \r\n"
      "InstallPath = /opt/qor \r\n"
      "# comment=ignored\r\n"
      "not a value line\r\n"
      "Owner=财务部\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Counter\\Application]\r\n"
      "Percent=100% sure\r\n");
  TRegistry registry(path_);
  QLProperty all;
  ASSERT_TRUE(registry.ReadKey(kAppKey, all));
  EXPECT_EQ(all, (QLProperty{{"InstallPath", "/opt/qor"}, {"Owner", "财务部"}, {"Percent", "100% sure"}}));

  // A write keeps what was there.
  ASSERT_TRUE(registry.Write(kAppKey, "Extra", "1"));
  QLProperty after;
  ASSERT_TRUE(registry.ReadKey(kAppKey, after));
  // The expected map is the earlier contents plus the new entry, so rewriting the file lost
  // nothing from either copy of the header.
  all["Extra"] = "1";
  EXPECT_EQ(after, all);
}

TEST_F(RegistryTest, WriteKeyMergesIntoTheKey) {
  TRegistry registry(path_);
  ASSERT_TRUE(registry.Write(kAppKey, "Keep", "k"));
  // WriteKey merges rather than replaces: the existing "Keep" takes the new value, and
  // "InstallPath" and "New" are added beside it.
  ASSERT_TRUE(registry.WriteKey(kAppKey, QLProperty{{"InstallPath", "/p"}, {"Keep", "changed"}, {"New", "中"}}));
  QLProperty all;
  ASSERT_TRUE(registry.ReadKey(kAppKey, all));
  EXPECT_EQ(all, (QLProperty{{"InstallPath", "/p"}, {"Keep", "changed"}, {"New", "中"}}));
}

TEST_F(RegistryTest, FailedWritesReportAndChangeNothing) {
  std::string error;
  // An empty key fails with this exact message before any file or folder is touched.
  EXPECT_FALSE(TRegistry(path_).Write("", "Name", "v", &error));
  EXPECT_EQ(error, "registry key is empty");
  EXPECT_FALSE(fs::exists(path_));

  // The folder cannot be made: a file stands where it would be.
  std::ofstream((dir_ / "blocker").string()) << "x";
  error.clear();
  EXPECT_FALSE(TRegistry((dir_ / "blocker" / "registry.ini").string()).Write(kAppKey, "N", "v", &error));
  EXPECT_NE(error.find("blocker"), std::string::npos) << error;

  // Root ignores file modes, so the unreadable-file case would not fail; it runs only for other
  // users.
  if (geteuid() != 0) {
    // An unreadable file is not replaced by one holding only the new value.
    TRegistry registry(path_);
    ASSERT_TRUE(registry.Write(kAppKey, "Old", "1"));
    std::string before = FileText();
    // With the file unreadable the write must fail without replacing it. After restoring read
    // access, the bytes are the same as before.
    chmod(path_.c_str(), 0);
    EXPECT_FALSE(registry.Write(kAppKey, "New", "2", &error));
    chmod(path_.c_str(), 0644);
    EXPECT_EQ(FileText(), before);
  }
}

TEST_F(RegistryTest, KeepsPermissionsAndLeavesNoTemporaryFiles) {
  TRegistry registry(path_);
  ASSERT_TRUE(registry.Write(kAppKey, "A", "1"));
  // The mode set between writes must survive the rewrite.
  chmod(path_.c_str(), 0640);
  ASSERT_TRUE(registry.Write(kAppKey, "B", "2"));
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // After a write, the folder holds only the registry file and its lock file.
  EXPECT_EQ(names, (std::vector<std::string>{"registry.ini", "registry.ini.lock"}));
}

TEST_F(RegistryTest, WritesThroughASymbolicLink) {
  fs::create_directories(dir_ / "real");
  fs::create_directories(fs::path(path_).parent_path());
  std::string real = (dir_ / "real" / "registry.ini").string();
  std::ofstream(real) << "";
  fs::create_symlink(real, path_);
  ASSERT_TRUE(TRegistry(path_).Write(kAppKey, "A", "1"));
  // The write must go to the link's target and leave the link itself in place.
  EXPECT_TRUE(fs::is_symlink(path_));
  QLString value;
  ASSERT_TRUE(TRegistry(real).Read(kAppKey, "A", value));
  EXPECT_EQ(value, "1");
}

// One reader loops over "Big" while two writers each make 40 rounds of a unique name plus a longer
// "Big". The final count of 1 + 2 × 40 = 81 values shows no write was lost.
TEST_F(RegistryTest, ConcurrentWritersLoseNothingAndReadersSeeWholeFiles) {
  TRegistry registry(path_);
  ASSERT_TRUE(registry.Write(kAppKey, "Big", std::string(1000, 'x') + "END"));
  constexpr int kWrites = 40;
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};
  std::thread reader([&] {
    while (!done) {
      QLString value;
      // Every value ever written ends in "END"; a half file would cut it.
      if (!registry.Read(kAppKey, "Big", value) || value.size() < 3 || value.substr(value.size() - 3) != "END")
        ++badReads;
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < kWrites; ++i) {
        // Each writer uses its own TRegistry, so the writers share no registry object and only the
        // file coordinates them.
        TRegistry own(path_);
        own.Write(kAppKey, "W" + std::to_string(w) + "_" + std::to_string(i), std::to_string(i));
        own.Write(kAppKey, "Big", std::string(1000 + i * 50, 'a' + w) + "END");
      }
    });
  }
  for (auto& writer : writers) writer.join();
  done = true;
  reader.join();
  EXPECT_EQ(badReads, 0);
  QLProperty all;
  ASSERT_TRUE(registry.ReadKey(kAppKey, all));
  EXPECT_EQ(all.size(), 1u + 2 * kWrites);
}

TEST_F(RegistryTest, FreeFunctionsUseTheConfiguredFile) {
  // The values are copied as text because setenv may invalidate the pointers getenv returned; they
  // are restored at the end.
  const char* saved[] = {getenv("KV_REGISTRY"), getenv("XDG_CONFIG_HOME"), getenv("HOME")};
  std::string savedText[3];
  for (int i = 0; i < 3; ++i) savedText[i] = saved[i] ? saved[i] : "";

  // KV_REGISTRY, when set, names the file directly.
  setenv("KV_REGISTRY", path_.c_str(), 1);
  EXPECT_EQ(RegistryPath(), path_);
  ASSERT_TRUE(WriteReg(kAppKey, "InstallPath", "/opt/中文"));
  QLString value;
  ASSERT_TRUE(ReadReg(kAppKey, "InstallPath", value));
  EXPECT_EQ(value, "/opt/中文");
  ASSERT_TRUE(WriteRegKey(kAppKey, QLProperty{{"Second", "2"}}));
  QLProperty all;
  ASSERT_TRUE(ReadRegKey(kAppKey, all));
  EXPECT_EQ(all.size(), 2u);
  EXPECT_TRUE(TRegistry(path_).Read(kAppKey, "Second", value));

  unsetenv("KV_REGISTRY");
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  // Without KV_REGISTRY, an absolute XDG_CONFIG_HOME gives <dir>/kvpayment/registry.ini.
  EXPECT_EQ(RegistryPath(), (dir_ / "kvpayment" / "registry.ini").string());
  EXPECT_FALSE(ReadReg(kAppKey, "InstallPath", value));  // a different, absent file
  // A relative XDG_CONFIG_HOME is treated like an unset one: the path falls back to
  // HOME/.config/kvpayment/registry.ini.
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(RegistryPath(), "/home/someone/.config/kvpayment/registry.ini");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RegistryPath(), "/home/someone/.config/kvpayment/registry.ini");

  const char* names[] = {"KV_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
  // Each variable is restored as it was, including unset, so later tests see the original
  // environment.
  for (int i = 0; i < 3; ++i) {
    if (saved[i] != nullptr)
      setenv(names[i], savedText[i].c_str(), 1);
    else
      unsetenv(names[i]);
  }
}
