/*
 * Checks how communication settings become a server address, and which source each value comes
 * from. ServerAddresses runs URL strings through ResolveCommUrl and compares the normalized base
 * URL, the loopback flag or the refusal text. FileThenEnvironmentThenInitText layers a settings
 * file, environment variables and the InitCom text, so later sources override earlier ones, then
 * falls back to the default file in the settings home. UnusableSettingsAreNamed expects
 * LoadCommSettings to fail with a message naming the bad key, variable or file. The last two call
 * IsolateCommSettings first, so the user's environment and settings files cannot leak in.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hostlibs/comm/CommSettings.h"
#include "tests/hostlibs/comm/CommLibraryTestSupport.h"

namespace fs = std::filesystem;

TEST(CommSettingsTest, ServerAddresses) {
  struct Row {
    const char* url;
    const char* base;  // nullptr: refused
    bool loopback;
    const char* error;
  } rows[] = {
      {"http://127.0.0.1:8380", "http://127.0.0.1:8380", true, nullptr},
      {"http://localhost", "http://localhost:80", true, nullptr},
      {"http://127.9.9.9:1/", "http://127.9.9.9:1", true, nullptr},
      {"http://[::1]:8380", "http://[::1]:8380", true, nullptr},
      {"HTTPS://treasury.example", "https://treasury.example:443", false, nullptr},
      {"https://10.0.0.5:8443", "https://10.0.0.5:8443", false, nullptr},
      {"http://10.0.0.5:8380", nullptr, false, "must be reached with https://"},
      {"http://127.0.0.1.evil.example", nullptr, false, "must be reached with https://"},
      {"ftp://127.0.0.1", nullptr, false, "must start with http:// or https://"},
      {"127.0.0.1:8380", nullptr, false, "must start with http:// or https://"},
      {"http://127.0.0.1:8380/tx", nullptr, false, "must not carry a path"},
      {"http://127.0.0.1:70000", nullptr, false, "is not http(s)://host[:port]"},
      {"http://127.0.0.1:", nullptr, false, "is not http(s)://host[:port]"},
      {"http://user@127.0.0.1", nullptr, false, "is not http(s)://host[:port]"},
      {"https://", nullptr, false, "is not http(s)://host[:port]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    CommSettings s;
    s.url = row.url;
    std::string error;
    bool ok = ResolveCommUrl(s, error);
    // ok must match whether a base is expected, and the error is printed so an unexpected refusal
    // shows its reason.
    EXPECT_EQ(ok, row.base != nullptr) << error;
    if (ok) {
      EXPECT_EQ(s.BaseUrl(), row.base);
      EXPECT_EQ(s.loopback, row.loopback);
    } else {
      // Only a substring is compared, so the message may wrap the fixed phrase in the URL or other
      // context.
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
    }
  }
}

TEST(CommSettingsTest, FileThenEnvironmentThenInitText) {
  IsolateCommSettings();
  const kvtest::TTempDir dir("kv-comm-settings");
  const fs::path file = dir / "kv-comm-settings.ini";
  // The file mixes a comment line, a [comm] header and spaces around '=', and LoadCommSettings
  // must accept all three.
  std::ofstream(file) << "# treasury server\n[comm]\nURL = https://treasury.example:8443\n"
                         "READ_TIMEOUT_MS=15000\nRETRIES=2\nCA_FILE=/etc/kv/ca.pem\n";
  setenv("KV_COMM_CONFIG", file.c_str(), 1);
  setenv("KV_COMM_READ_TIMEOUT_MS", "9000", 1);
  setenv("KV_COMM_RETRIES", "0", 1);

  CommSettings s;
  std::string error;
  // The init text separates pairs with ' ;' and is applied last. RETRIES goes from 2 in the file
  // to 0 from the environment to 3 here. READ_TIMEOUT_MS goes from 15000 to 9000, and
  // CONNECT_TIMEOUT_MS comes only from this text.
  ASSERT_TRUE(LoadCommSettings("RETRIES=3 ;CONNECT_TIMEOUT_MS=250", s, error)) << error;
  EXPECT_EQ(s.BaseUrl(), "https://treasury.example:8443");  // file
  EXPECT_EQ(s.caFile, "/etc/kv/ca.pem");                     // file
  EXPECT_EQ(s.readTimeoutMs, 9000);                          // environment over file
  EXPECT_EQ(s.retries, 3);                                   // InitCom text over environment
  EXPECT_EQ(s.connectTimeoutMs, 250);

  // The default settings file is read from the user's folder when present.
  unsetenv("KV_COMM_CONFIG");
  unsetenv("KV_COMM_READ_TIMEOUT_MS");
  unsetenv("KV_COMM_RETRIES");
  // The default file is XDG_CONFIG_HOME/kvpayment/comm.ini, and IsolateCommSettings pointed
  // XDG_CONFIG_HOME at this program's temporary home.
  fs::create_directories(fs::path(std::getenv("XDG_CONFIG_HOME")) / "kvpayment");
  std::ofstream(fs::path(std::getenv("XDG_CONFIG_HOME")) / "kvpayment" / "comm.ini") << "RETRIES=4\n";
  ASSERT_TRUE(LoadCommSettings("", s, error)) << error;
  EXPECT_EQ(s.retries, 4);
  EXPECT_EQ(s.BaseUrl(), "http://127.0.0.1:8380");
  // Removed so that later tests in this program, which share the same settings home, do not pick
  // up RETRIES=4.
  fs::remove(fs::path(std::getenv("XDG_CONFIG_HOME")) / "kvpayment" / "comm.ini");
}

TEST(CommSettingsTest, UnusableSettingsAreNamed) {
  IsolateCommSettings();
  struct Row {
    const char* label;
    const char* env;
    const char* envValue;
    const char* initText;
    const char* error;
  } rows[] = {
      {"zero timeout", nullptr, nullptr, "READ_TIMEOUT_MS=0", "READ_TIMEOUT_MS must be a number of milliseconds"},
      {"timeout not a number", nullptr, nullptr, "CONNECT_TIMEOUT_MS=5s", "CONNECT_TIMEOUT_MS must be"},
      {"too many retries", nullptr, nullptr, "RETRIES=9", "RETRIES must be a number from 0 to 5"},
      {"unknown key", nullptr, nullptr, "PROXY=x", "Unknown communication setting \"PROXY\""},
      {"field without value", nullptr, nullptr, "URL", "KEY=VALUE expected"},
      {"bad environment", "KV_COMM_RETRIES", "-1", "", "KV_COMM_RETRIES: RETRIES must be"},
      {"missing named file", "KV_COMM_CONFIG", "/nonexistent/comm.ini", "",
       "Cannot read the communication settings file /nonexistent/comm.ini"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Each row sets at most one variable and unsets it after its check, so rows cannot affect one
    // another. Environment rows pass an empty init text, so only the variable can be at fault.
    if (row.env) setenv(row.env, row.envValue, 1);
    CommSettings s;
    std::string error;
    EXPECT_FALSE(LoadCommSettings(row.initText, s, error));
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
    if (row.env) unsetenv(row.env);
  }
}
