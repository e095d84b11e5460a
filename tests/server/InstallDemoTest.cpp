// scripts/install-demo lays out an installation the host's libraries can
// read, and a second run keeps it intact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/QLIniPlus.h"
#include "hostlibs/crypto/PropCrypt.h"
#include "hostlibs/sysc/SysCmdStore.h"
#include "platform/Registry.h"

namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class InstallDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is per process and is emptied first. The space in "install root" tests the
    // quoting in the shell command.
    dir_ = std::filesystem::temp_directory_path() / ("kvinstall-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    root_ = dir_ / "install root";
    registry_ = dir_ / "registry.ini";
    // Another application's key, which the installer must leave alone.
    TRegistry(registry_.string()).Write("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Other\\Application", "InstallPath", "/x");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the installer through the shell with every path in single quotes and captures its output
  // in out.txt for failure messages. KV_SOURCE_DIR and KV_BUILD_DIR must be set in the
  // environment. std::system returns 0 on success.
  int Install() {
    const char* source = std::getenv("KV_SOURCE_DIR");
    const char* build = std::getenv("KV_BUILD_DIR");
    std::string command = "KV_REGISTRY='" + registry_.string() + "' '" + source + "/scripts/install-demo' --root '" +
                          root_.string() + "' --build '" + build + "' --app Counter > '" + (dir_ / "out.txt").string() +
                          "' 2>&1";
    return std::system(command.c_str());
  }

  // Reads a value under the Counter key, the name passed with --app.
  std::string Registry(const std::string& name) {
    QLString value;
    TRegistry(registry_.string()).Read("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Counter\\Application", name, value);
    return value;
  }

  // Takes the password from the file the registry names, decrypts one SysProp file with the
  // Property purpose and parses the text into a packet.
  QLIniPlus SysProp(const std::string& file) {
    std::string password, error;
    EXPECT_TRUE(ReadPasswordFile(Registry("CryptPasswordFile"), password, error)) << error;
    TPropCrypt crypt(password);
    QLIniPlus packet;
    packet.FromString(crypt.Decrypt(ReadFile(root_ / "SysProp" / file), TCryptPurpose::Property));
    return packet;
  }

  std::filesystem::path dir_, root_, registry_;
};

TEST_F(InstallDemoTest, LaysOutAnInstallationTheLibrariesRead) {
  ASSERT_EQ(Install(), 0) << ReadFile(dir_ / "out.txt");
  EXPECT_EQ(Registry("InstallPath"), root_.string());
  for (const char* folder : {"Bin", "Data", "SysProp", "SysData", "logs", "_formatfile"})
    EXPECT_TRUE(std::filesystem::is_directory(root_ / folder)) << folder;
  EXPECT_TRUE(std::filesystem::is_regular_file(root_ / "Bin/libldb.so"));
  EXPECT_TRUE(std::filesystem::is_regular_file(root_ / "Data/messages.tsv"));
  // The password file is the owner's alone.
  auto perms = std::filesystem::status(Registry("CryptPasswordFile")).permissions();
  // Neither a group bit nor an others bit may be set on the password file.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);

  QLIniPlus district = SysProp("DISTRICT.INI");
  // 13 CTYCOD records; record 9 must hold that city's name.
  EXPECT_EQ(district.GetRecordCount("CTYCOD"), 13);
  QLProperty city;
  ASSERT_TRUE(district.GetRecord("CTYCOD", 9, city));
  EXPECT_EQ(city.GetValue("CtyCtyNam"), "深圳市");  // GBK inside the file
  QLIniPlus pub = SysProp("PUBPARAM.INI");
  EXPECT_EQ(pub.GetValue("SYCYNO", "CcyCcyNbr"), "10");
  EXPECT_EQ(pub.GetValue("SYCYNO", "CcyCcyNam"), "人民币");
  EXPECT_GT(pub.GetRecordCount("SYBRNNO"), 0);
  QLIniPlus params = SysProp("SYSPARAM.INI");
  EXPECT_EQ(params.GetValue("APINPSUM", "PamPamNam"), "9999");
  EXPECT_EQ(params.GetValue("APINPSUM", "PamPamSub"), "SUM");
  // Each of these files must decrypt and parse to a packet that is not empty.
  for (const char* file : {"MENU.INI", "MENU2.INI", "PATTERN.INI", "REPCONTENT.INI", "REPDESCRIPT.INI", "FILEMANAGE.INI"})
    EXPECT_FALSE(SysProp(file).empty()) << file;

  // The session configuration loads as the system command library reads it.
  TSysCmdStore session;
  std::string error;
  // install.ini in the root is read as the session library reads it.
  ASSERT_TRUE(session.LoadInstallConfig((root_ / "install.ini").string(), error)) << error;
  QLString value;
  ASSERT_TRUE(session.GetValue("LocalFile.RootDir", value));
  EXPECT_EQ(value, root_.string());
  ASSERT_TRUE(session.GetValue("BaseInfo.AppName", value));
  EXPECT_EQ(value, "Counter");
}

TEST_F(InstallDemoTest, RunningAgainKeepsThePasswordAndOtherRegistryValues) {
  ASSERT_EQ(Install(), 0) << ReadFile(dir_ / "out.txt");
  // The password file's bytes are kept from the first run and compared after the second.
  const std::string password = ReadFile(Registry("CryptPasswordFile"));
  ASSERT_EQ(Install(), 0) << ReadFile(dir_ / "out.txt");
  EXPECT_EQ(ReadFile(Registry("CryptPasswordFile")), password);
  EXPECT_EQ(SysProp("SYSPARAM.INI").GetValue("APINPSUM", "PamPamNam"), "9999");
  QLString other;
  EXPECT_TRUE(TRegistry(registry_.string()).Read("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Other\\Application", "InstallPath",
                                                 other));
  EXPECT_EQ(other, "/x");
  // One value per name, however often the installer runs.
  const std::string text = ReadFile(registry_);
  // The first and last positions coincide only when the line appears at most once, so a repeated
  // run has not duplicated the value.
  EXPECT_EQ(text.find("InstallPath=" + root_.string()), text.rfind("InstallPath=" + root_.string()));
}

}  // namespace
