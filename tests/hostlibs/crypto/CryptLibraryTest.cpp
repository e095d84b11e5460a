// The crypto and property library: the file form of TPropCrypt, the
// library's entries and their password settings, and kvtool sysprop.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "contracts/CryptContract.h"
#include "tests/support/ModuleTestSupport.h"

namespace {

using kvtest::TScopedEnv;
using kvtest::TTempDir;

// The lowest derivation cost keeps each Encrypt fast; the kvtool run below passes --ops 1
// --mem-kib 8 to the same end.
constexpr TCryptCost kCheap = {1, 8};

TEST(PropCrypt, RoundTripsAnyBytesForEitherPurpose) {
  TPropCrypt crypt("pw");
  // The explicit length 12 keeps the embedded NUL and the 0xFF byte, which a C-string constructor
  // would cut at the NUL.
  std::string text("[A]\r\nX=中\0\xFF", 12);
  for (TCryptPurpose purpose : {TCryptPurpose::Property, TCryptPurpose::Data}) {
    std::string sealed = crypt.Encrypt(text, purpose, kCheap);
    // The format adds a fixed overhead with no padding, so this 12-byte text seals to
    // kCryptHeaderSize + 28 bytes.
    EXPECT_EQ(sealed.size(), kCryptHeaderSize + text.size() + 16);
    EXPECT_EQ(crypt.Decrypt(sealed, purpose), text);
  }
  EXPECT_EQ(crypt.Decrypt(crypt.Encrypt("", TCryptPurpose::Property, kCheap), TCryptPurpose::Property), "");
  // A fresh salt and nonce every time.
  EXPECT_NE(crypt.Encrypt(text, TCryptPurpose::Property, kCheap), crypt.Encrypt(text, TCryptPurpose::Property, kCheap));
}

TEST(PropCrypt, RefusesWhatItDidNotMakeWithThisPasswordAndPurpose) {
  TPropCrypt crypt("pw");
  std::string sealed = crypt.Encrypt("[A]\r\nX=1\r\n", TCryptPurpose::Property, kCheap);
  // Returns a copy of sealed with the lowest bit of one byte flipped.
  auto changed = [&](size_t at) {
    std::string copy = sealed;
    copy[at] = static_cast<char>(copy[at] ^ 0x01);
    return copy;
  };
  std::string hugeCost = sealed;
  hugeCost[8] = '\x7F';  // ops limit far beyond the bound
  struct Case {
    const char* name;
    std::string data;
    TCryptPurpose purpose;
  } cases[] = {
      {"other purpose", sealed, TCryptPurpose::Data},
      {"header byte changed", changed(20), TCryptPurpose::Property},
      {"ciphertext byte changed", changed(sealed.size() - 20), TCryptPurpose::Property},
      {"cut short", sealed.substr(0, sealed.size() - 1), TCryptPurpose::Property},
      {"too short for a header", sealed.substr(0, 30), TCryptPurpose::Property},
      {"plain text", "[A]\r\nX=1\r\n", TCryptPurpose::Property},
      {"cost beyond bound", hugeCost, TCryptPurpose::Property},
  };
  // Every case must throw runtime_error rather than return altered text, including an untouched
  // file read with the other purpose.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(crypt.Decrypt(c.data, c.purpose), std::runtime_error);
  }
  TPropCrypt other("another");
  EXPECT_THROW(other.Decrypt(sealed, TCryptPurpose::Property), std::runtime_error);
  // A TPropCrypt made without a password refuses as well.
  TPropCrypt none;
  EXPECT_THROW(none.Decrypt(sealed, TCryptPurpose::Property), std::runtime_error);
}

// The library through its ordinals, in a fresh copy per test.
class CryptLibraryTest : public ::testing::Test {
 protected:
  // Looks up the entry by ordinal on each call, in this test's own copy of the library.
  template <typename Fn>
  Fn Entry(int ordinal) {
    return reinterpret_cast<Fn>(GetProcAddressByOrdinal(library_.Handle(), ordinal));
  }
  // err is zero-filled, so an entry that writes no message yields an empty error string.
  bool Init(const char* app, std::string* error = nullptr) {
    std::array<char, 256> err{};
    bool ok = Entry<QLCryptInit>(kCryptInit)(app, err.data());
    if (error != nullptr) *error = err.data();
    return ok;
  }
  // Runs a transforming ordinal; nullopt with `error` on failure.
  std::optional<std::string> Run(int ordinal, const std::string& data, std::string* error = nullptr) {
    std::array<char, 256> err{};
    char* block = nullptr;
    int length = 0;
    bool ok = Entry<QLCryptTransform>(ordinal)(data.data(), static_cast<int>(data.size()), &block, &length, err.data());
    if (error != nullptr) *error = err.data();
    std::optional<std::string> out;
    // The block is copied with the reported length, so NUL bytes survive; success with a null
    // block reads as an empty string.
    if (ok) out = std::string(block != nullptr ? block : "", static_cast<size_t>(length));
    // Freed through the library's FreeBlock entry whether or not the call succeeded; block may
    // still be null here.
    Entry<QLCryptFreeBlock>(kCryptFreeBlock)(block);
    return out;
  }

  TTempDir dir_;
  // Both password variables are unset and KV_REGISTRY points into the temporary folder, so only
  // what a test writes decides the password.
  TScopedEnv noPassword_{"KV_CRYPT_PASSWORD", std::nullopt};
  TScopedEnv noPasswordFile_{"KV_CRYPT_PASSWORD_FILE", std::nullopt};
  TScopedEnv registry_{"KV_REGISTRY", dir_ / "registry.ini"};
  // Declared last because members are built in declaration order: dir_ must exist and the
  // environment must be set before the copy loads.
  QLLibrary library_ = kvtest::LoadFreshCopy(KV_CRYPT_LIBRARY, dir_.Path());
};

TEST_F(CryptLibraryTest, DecryptsInstallationFilesWithThePasswordOfTheRegistrySetting) {
  // Only the first line of the file is the password; the second must not become part of it.
  kvtest::WriteFile(dir_ / "password", "from registry\nignored second line\n");
  // The registry value names the password file for the application passed to Init.
  TRegistry(dir_ / "registry.ini")
      .Write("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Counter\\Application", "CryptPasswordFile", dir_ / "password");
  ASSERT_TRUE(Init("Counter"));
  TPropCrypt installer("from registry");
  std::string file = installer.Encrypt("[SYCYNO]\r\nCcyCcyNbr=10\r\n", TCryptPurpose::Property, kCheap);
  EXPECT_EQ(Run(kCryptDecryptProp, file), "[SYCYNO]\r\nCcyCcyNbr=10\r\n");
  // A property file is not a data file, and the other way round.
  EXPECT_FALSE(Run(kCryptDecrypt, file));
  // Data is encrypted with the same password, yet the result is refused as a property file.
  std::optional<std::string> data = Run(kCryptEncrypt, "contract memory");
  ASSERT_TRUE(data);
  EXPECT_EQ(Run(kCryptDecrypt, *data), "contract memory");
  EXPECT_FALSE(Run(kCryptDecryptProp, *data));
}

// A missing password is no Init error; the refusal comes at decrypt time and names its cause.
TEST_F(CryptLibraryTest, WithoutPasswordInitSucceedsAndDecryptingSaysWhy) {
  ASSERT_TRUE(Init("Counter"));
  std::string error;
  EXPECT_FALSE(Run(kCryptDecryptProp, "whatever", &error));
  EXPECT_NE(error.find("no password"), std::string::npos) << error;
}

TEST_F(CryptLibraryTest, AnUnreadablePasswordFileFailsInit) {
  TScopedEnv file("KV_CRYPT_PASSWORD_FILE", dir_ / "missing");
  std::string error;
  EXPECT_FALSE(Init("Counter", &error));
  // The message must name the unreadable file.
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(CryptLibraryTest, TheEnvironmentSettingComesFirst) {
  kvtest::WriteFile(dir_ / "password", "from registry\n");
  TRegistry(dir_ / "registry.ini")
      .Write("HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR\\Counter\\Application", "CryptPasswordFile", dir_ / "password");
  // The environment password wins over the registry's password file, so only a file sealed with it
  // opens.
  TScopedEnv password("KV_CRYPT_PASSWORD", "from environment");
  ASSERT_TRUE(Init("Counter"));
  TPropCrypt installer("from environment");
  EXPECT_EQ(Run(kCryptDecryptProp, installer.Encrypt("x", TCryptPurpose::Property, kCheap)), "x");
}

TEST_F(CryptLibraryTest, KvtoolWritesFilesTheLibraryReads) {
  kvtest::WriteFile(dir_ / "password", "installer secret\n");
  // The sample holds non-ASCII bytes, so the comparisons below check an exact byte round trip.
  kvtest::WriteFile(dir_ / "PUBPARAM.txt", "[SYCYNO]\r\nCcyCcyNbr=10 ;CcyCcyNam=\xC8\xCB\xC3\xF1\xB1\xD2\r\n");
  std::string tool = KV_KVTOOL;
  // kvtool seals at the cheapest cost with the same password file the library is then given
  // through the environment.
  std::string command = tool + " sysprop encrypt --password-file " + (dir_ / "password") + " --ops 1 --mem-kib 8 -o " +
                        (dir_ / "PUBPARAM.INI") + " " + (dir_ / "PUBPARAM.txt");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  TScopedEnv password("KV_CRYPT_PASSWORD_FILE", dir_ / "password");
  ASSERT_TRUE(Init("Counter"));
  EXPECT_EQ(Run(kCryptDecryptProp, kvtest::ReadFile(dir_ / "PUBPARAM.INI")), kvtest::ReadFile(dir_ / "PUBPARAM.txt"));

  std::string back = tool + " sysprop decrypt --password-file " + (dir_ / "password") + " -o " + (dir_ / "back.txt") +
                     " " + (dir_ / "PUBPARAM.INI");
  ASSERT_EQ(std::system(back.c_str()), 0);
  EXPECT_EQ(kvtest::ReadFile(dir_ / "back.txt"), kvtest::ReadFile(dir_ / "PUBPARAM.txt"));

  kvtest::WriteFile(dir_ / "wrong", "guess\n");
  std::string wrong = tool + " sysprop decrypt --password-file " + (dir_ / "wrong") + " -o " + (dir_ / "x") + " " +
                      (dir_ / "PUBPARAM.INI") + " 2>/dev/null";
  // A wrong password makes kvtool exit non-zero; its error text is discarded.
  EXPECT_NE(std::system(wrong.c_str()), 0);
  std::string noPassword = tool + " sysprop encrypt " + (dir_ / "PUBPARAM.txt") + " >/dev/null 2>&1";
  {
    TScopedEnv unset("KV_CRYPT_PASSWORD_FILE", std::nullopt);
    // With the variable unset and no --password-file, encrypt must fail rather than pick a
    // password.
    EXPECT_NE(std::system(noPassword.c_str()), 0) << "a password is never made up";
  }
}

}  // namespace
