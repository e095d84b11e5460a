#pragma once

#include <string>
#include <string_view>

// Where the communication library finds the treasury server and how long it
// waits for it. Sources, later ones overriding earlier ones:
//   1. built-in defaults (below);
//   2. the settings file: $KV_COMM_CONFIG, else
//      $XDG_CONFIG_HOME/kvpayment/comm.ini, else ~/.config/kvpayment/comm.ini
//      (a missing default file is no error; a missing KV_COMM_CONFIG is);
//   3. environment variables KV_COMM_URL, KV_COMM_CONNECT_TIMEOUT_MS,
//      KV_COMM_READ_TIMEOUT_MS, KV_COMM_RETRIES, KV_COMM_CA_FILE;
//   4. the text a host passes to InitCom, a record line such as
//      "URL=https://treasury.example:8443 ;READ_TIMEOUT_MS=20000".
// The file holds "KEY=VALUE" lines with the keys URL, CONNECT_TIMEOUT_MS,
// READ_TIMEOUT_MS, RETRIES, CA_FILE; "#" and ";" start comment lines and
// "[...]" headers are ignored.
struct CommSettings {
  std::string url = "http://127.0.0.1:8380";
  int connectTimeoutMs = 5000;
  int readTimeoutMs = 30000;
  // Further attempts after a failed connection or a dropped answer; a read
  // timeout is not retried, so a silent server costs one read timeout.
  int retries = 1;
  // Extra certificate authorities (PEM) for https; the system's store otherwise.
  std::string caFile;

  // Parsed from `url`.
  std::string scheme, host;
  int port = 0;
  bool loopback = false;

  std::string BaseUrl() const;
};

// Fills `settings` from all sources. False, with a text naming the bad
// setting in `error`, when a value is unusable: an address that is not
// http(s)://host[:port], plain http to an address other than loopback (the
// session token and the business would travel readable), a timeout outside
// 1..600000 ms, retries outside 0..5, or an unreadable settings file.
bool LoadCommSettings(std::string_view initText, CommSettings& settings, std::string& error);

// Applies one KEY=VALUE (keys as in the file); false with `error` for an
// unknown key or a bad value. Used by the loader and by tests.
bool ApplyCommSetting(std::string_view key, std::string_view value, CommSettings& settings, std::string& error);

// Checks and splits settings.url into scheme, host, port and loopback.
bool ResolveCommUrl(CommSettings& settings, std::string& error);

// True for "localhost", 127.0.0.0/8 and ::1.
bool IsLoopbackHost(std::string_view host);
