/*
 * Builds a CommSettings from layered sources and checks the result. LoadCommSettings fills a local
 * copy in the order settings file, environment, then InitCom text, and every key passes through
 * ApplyCommSetting. ResolveCommUrl then splits the final url into scheme, host, port and loopback,
 * and refuses plain http to anything but loopback. Any failure returns false with a reason and
 * leaves the caller's settings untouched; only a fully resolved copy is moved into it.
 */
#include "hostlibs/comm/CommSettings.h"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Accepts only a whole decimal number inside [low, high] after trimming; "30s", "+5" or an
// out-of-range value fail and leave `out` as it was.
bool ParseInt(std::string_view text, int low, int high, int& out) {
  text = Trim(text);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
  out = value;
  return true;
}

// Treats an unset variable and an empty one alike, as absent.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

std::string DefaultConfigPath() {
  if (const char* xdg = Env("XDG_CONFIG_HOME")) return std::string(xdg) + "/kvpayment/comm.ini";
  if (const char* home = Env("HOME")) return std::string(home) + "/.config/kvpayment/comm.ini";
  // With neither variable set there is no default file, and LoadCommSettings skips the file step.
  return std::string();
}

bool LoadFile(const std::string& path, bool mustExist, CommSettings& settings, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file counts as an error only when its path came from KV_COMM_CONFIG; the default
    // path may be absent.
    if (!mustExist) return true;
    error = "Cannot read the communication settings file " + path + ".";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string_view l = Trim(line);
    // Blank lines, comments starting with '#' or ';', and "[section]" headers are skipped, so
    // every section's keys land in the same settings.
    if (l.empty() || l.front() == '#' || l.front() == ';' || l.front() == '[') continue;
    size_t eq = l.find('=');
    if (eq == std::string_view::npos) {
      error = path + " line " + std::to_string(number) + ": KEY=VALUE expected.";
      return false;
    }
    if (!ApplyCommSetting(Trim(l.substr(0, eq)), Trim(l.substr(eq + 1)), settings, error)) {
      error = path + " line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  return true;
}

}  // namespace

std::string CommSettings::BaseUrl() const {
  std::string h = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return scheme + "://" + h + ":" + std::to_string(port);
}

bool IsLoopbackHost(std::string_view host) {
  // Brackets are stripped so that "[::1]" from a URL and "::1" are both recognised.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string h = Upper(host);
  if (h == "LOCALHOST") return true;
  std::string text(host);
  unsigned char v4[4];
  if (inet_pton(AF_INET, text.c_str(), v4) == 1) return v4[0] == 127;
  unsigned char v6[16];
  if (inet_pton(AF_INET6, text.c_str(), v6) == 1) {
    static const unsigned char kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return std::equal(v6, v6 + 16, kLoopback6);
  }
  return false;
}

bool ApplyCommSetting(std::string_view key, std::string_view value, CommSettings& settings, std::string& error) {
  // Keys match case-insensitively, and values are trimmed before use.
  std::string k = Upper(Trim(key));
  value = Trim(value);
  if (k == "URL") {
    settings.url = std::string(value);
    return true;
  }
  if (k == "CA_FILE") {
    settings.caFile = std::string(value);
    return true;
  }
  if (k == "CONNECT_TIMEOUT_MS" || k == "READ_TIMEOUT_MS") {
    int ms = 0;
    if (!ParseInt(value, 1, 600000, ms)) {
      error = k + " must be a number of milliseconds from 1 to 600000, not \"" + std::string(value) + "\".";
      return false;
    }
    (k == "CONNECT_TIMEOUT_MS" ? settings.connectTimeoutMs : settings.readTimeoutMs) = ms;
    return true;
  }
  if (k == "RETRIES") {
    if (!ParseInt(value, 0, 5, settings.retries)) {
      error = "RETRIES must be a number from 0 to 5, not \"" + std::string(value) + "\".";
      return false;
    }
    return true;
  }
  error = "Unknown communication setting \"" + std::string(key) + "\".";
  return false;
}

bool ResolveCommUrl(CommSettings& settings, std::string& error) {
  std::string_view url = Trim(settings.url);
  size_t colon = url.find("://");
  // Without "://" the scheme is empty and the address is refused below.
  std::string scheme = colon == std::string_view::npos ? std::string() : Upper(url.substr(0, colon));
  if (scheme != "HTTP" && scheme != "HTTPS") {
    error = "The treasury server address \"" + std::string(url) + "\" must start with http:// or https://.";
    return false;
  }
  std::string_view rest = url.substr(colon + 3);
  if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
    if (Trim(rest.substr(slash)) != "/") {
      error = "The treasury server address \"" + std::string(url) + "\" must not carry a path.";
      return false;
    }
    rest = rest.substr(0, slash);
  }
  std::string_view host = rest, portText;
  // A bracketed host ends at ']'. An unclosed bracket, or anything after ']' other than ":port",
  // empties host, which is reported as malformed below.
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    if (close == std::string_view::npos) host = std::string_view();
    else {
      host = rest.substr(1, close - 1);
      std::string_view after = rest.substr(close + 1);
      if (!after.empty()) {
        if (after.front() != ':') host = std::string_view();
        else portText = after.substr(1);
      }
    }
  } else if (size_t c = rest.rfind(':'); c != std::string_view::npos) {
    host = rest.substr(0, c);
    portText = rest.substr(c + 1);
  }
  int port = scheme == "HTTPS" ? 443 : 80;
  if (host.empty() || host.find_first_of(" @") != std::string_view::npos ||
      (!portText.empty() && !ParseInt(portText, 1, 65535, port)) ||
      (portText.empty() && rest.back() == ':')) {
    error = "The treasury server address \"" + std::string(url) + "\" is not http(s)://host[:port].";
    return false;
  }
  settings.scheme = scheme == "HTTPS" ? "https" : "http";
  settings.host = std::string(host);
  settings.port = port;
  settings.loopback = IsLoopbackHost(host);
  // Checked only after the host is parsed, because the exception for plain http depends on the
  // loopback test.
  if (settings.scheme == "http" && !settings.loopback) {
    error = "The treasury server " + settings.host +
            " must be reached with https://; plain http is accepted only on this computer (loopback).";
    return false;
  }
  return true;
}

bool LoadCommSettings(std::string_view initText, CommSettings& settings, std::string& error) {
  // Work on a copy, so the caller's settings stay as they were on any failure.
  CommSettings s;
  const char* explicitFile = Env("KV_COMM_CONFIG");
  std::string file = explicitFile ? std::string(explicitFile) : DefaultConfigPath();
  // The path from KV_COMM_CONFIG must exist; the default path may be absent.
  if (!file.empty() && !LoadFile(file, explicitFile != nullptr, s, error)) return false;

  static const struct {
    const char* env;
    const char* key;
  } kEnv[] = {{"KV_COMM_URL", "URL"},
              {"KV_COMM_CONNECT_TIMEOUT_MS", "CONNECT_TIMEOUT_MS"},
              {"KV_COMM_READ_TIMEOUT_MS", "READ_TIMEOUT_MS"},
              {"KV_COMM_RETRIES", "RETRIES"},
              {"KV_COMM_CA_FILE", "CA_FILE"}};
  // Environment variables are applied after the file, so they override it; the error names the
  // variable.
  for (const auto& e : kEnv) {
    if (const char* v = Env(e.env)) {
      if (!ApplyCommSetting(e.key, v, s, error)) {
        error = std::string(e.env) + ": " + error;
        return false;
      }
    }
  }

  // InitCom's text: fields end at " ;", as in a record line.
  std::string_view rest = initText;
  while (!Trim(rest).empty()) {
    size_t end = rest.find(" ;");
    std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    if (Trim(field).empty()) continue;
    size_t eq = field.find('=');
    if (eq == std::string_view::npos) {
      error = "InitCom: KEY=VALUE expected in \"" + std::string(Trim(field)) + "\".";
      return false;
    }
    if (!ApplyCommSetting(field.substr(0, eq), field.substr(eq + 1), s, error)) {
      error = "InitCom: " + error;
      return false;
    }
  }
  // The URL is resolved once, after all sources, so only the final value is checked.
  if (!ResolveCommUrl(s, error)) return false;
  settings = std::move(s);
  return true;
}
