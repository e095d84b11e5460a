/*
 * Defines the kvtreasury command line with CLI11. Describe binds every option to a field of one
 * ServerOptions, so ServerUsage prints help from the same table that ParseServerOptions parses.
 * ParseServerOptions sets the defaults first (port, bank delay, store path, data folder), so a
 * given option only overrides them. Numeric options pass through Number, which gives one uniform
 * "needs a number from min to max" message. CLI11 parse errors and leftover arguments become
 * std::invalid_argument, which the caller reports as wrong usage.
 */
#include "server/ServerOptions.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "KVInstallInfo.h"
#include "server/Amount.h"

namespace kvt {
namespace {

// Text that std::stoll cannot read, or that overflows, makes it throw; used is then 0 and the
// check below rejects it.
long long Number(const std::string& option, const std::string& value, long long min, long long max) {
  size_t used = 0;
  long long n = 0;
  try {
    n = std::stoll(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // used short of the text's length refuses trailing characters: "80x" reads 80 but stops at 2 of
  // 3. A value in range, such as "70000" for --port (0 to 65535), fails too.
  if (used != value.size() || value.empty() || n < min || n > max)
    throw std::invalid_argument(option + " needs a number from " + std::to_string(min) + " to " + std::to_string(max));
  return n;
}

// An option of a number between min and max, handed to `set`.
void AddNumber(CLI::App& app, const std::string& name, const std::string& help, long long min, long long max,
               std::function<void(long long)> set) {
  // The value is taken as a string, so the message comes from Number and not from CLI11's own
  // conversion.
  app.add_option_function<std::string>(
         name, [name, min, max, set](const std::string& value) { set(Number(name, value, min, max)); }, help)
      ->type_name("N");
}

// The table of options, writing into `o`: the parse and --help share it.
void Describe(CLI::App& app, ServerOptions& o) {
  app.description("kvtreasury: the reference treasury server of KVPayment (HTTP or HTTPS, SQLite or PostgreSQL store).");
  app.footer(
      "Environment:\n"
      "  KV_DATA_DIR    the folder holding demo/ (as --data)\n"
      "  XDG_DATA_HOME  the default store is $XDG_DATA_HOME/kvtreasury/treasury.db\n"
      "\n"
      "Exit status: 0 stopped by SIGTERM or SIGINT (or --unlock lifted a lock), 1 failed, 2 wrong usage.");
  // An option given twice takes its last value: the service's own
  // options come first, the administrator's may repeat them.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // Called with no name, this removes CLI11's built-in help flag, so -h and --help only set o.help
  // and the caller decides what to print.
  app.set_help_flag();
  app.add_flag("-h,--help", o.help, "print this help and exit");
  app.add_flag("--version", o.version, "print the version and exit");
  app.add_option("--host", o.listen.host, "address to listen on (default 127.0.0.1; others need --cert and --key)")
      ->type_name("ADDR");
  AddNumber(app, "--port", "port (default 8380; 0 picks a free one)", 0, 65535,
            [&o](long long n) { o.listen.port = static_cast<int>(n); });
  app.add_option("--cert", o.listen.certFile, "serve HTTPS with this certificate (PEM), with --key")->type_name("FILE");
  app.add_option("--key", o.listen.keyFile, "the certificate's private key (PEM)")->type_name("FILE");
  app.add_option("--db", o.dbPath,
                 "SQLite store (default $XDG_DATA_HOME/kvtreasury/treasury.db, else "
                 "~/.local/share/kvtreasury/treasury.db; :memory: for none), or postgresql://... for a PostgreSQL "
                 "store shared by several instances")
      ->type_name("FILE|URI");
  app.add_option("--seed", o.seed, "load the demo data (or the seed files of DIR) when the store is empty")
      ->type_name("demo|DIR");
  app.add_flag("--samples", o.samples, "with the seed, also its sample businesses (payments awaiting their voucher)");
  app.add_option("--data", o.dataDir, "folder holding demo/ (default $KV_DATA_DIR, else share/kvpayment/data of the installation)")->type_name("DIR");
  AddNumber(app, "--threads", "request threads (default 8)", 1, 256,
            [&o](long long n) { o.listen.threads = static_cast<int>(n); });
  AddNumber(app, "--login-threads", "password-check threads (default 2)", 1, 64,
            [&o](long long n) { o.listen.loginThreads = static_cast<int>(n); });
  AddNumber(app, "--max-connections", "open connections in all (default 1024)", 1, 100000,
            [&o](long long n) { o.listen.maxConnections = static_cast<int>(n); });
  AddNumber(app, "--max-per-address", "open connections from one address (default 64)", 1, 100000,
            [&o](long long n) { o.listen.maxPerAddress = static_cast<int>(n); });
  AddNumber(app, "--header-seconds", "time for a request's headers, and longest silence (default 10)", 1, 3600,
            [&o](long long n) { o.listen.headerSeconds = static_cast<int>(n); });
  AddNumber(app, "--body-seconds", "time for a request's body (default 120)", 1, 3600,
            [&o](long long n) { o.listen.bodySeconds = static_cast<int>(n); });
  AddNumber(app, "--page-size", "records per page of paged lists (default 20)", 1, 100000,
            [&o](long long n) { o.config.pageSize = static_cast<int>(n); });
  // The limit is one week in minutes; the default 480 minutes is stored as 28800 seconds.
  AddNumber(app, "--session-minutes", "lifetime of a login (default 480)", 1, 7 * 24 * 60,
            [&o](long long n) { o.config.sessionSeconds = n * 60; });
  app.add_option_function<std::string>(
         "--accounting-date",
         [&o](const std::string& d) {
           // An eight-character value is required as well as ParseDate's acceptance.
           if (d.size() != 8 || !ParseDate(d)) throw std::invalid_argument("--accounting-date needs a date yyyymmdd");
           o.config.accountingDate = d;
         },
         "fixed accounting date (default: today)")
      ->type_name("YYYYMMDD");
  // Megabytes become bytes: 32 gives 33554432.
  AddNumber(app, "--max-body-mb", "largest request body (default 32)", 1, 1024,
            [&o](long long n) { o.config.limits.maxBodyBytes = static_cast<size_t>(n) * 1024 * 1024; });
  AddNumber(app, "--bank-delay",
            "seconds the bank simulator takes to settle a direct-link payment (default 5; 0 settles at the last "
            "approval)",
            0, 86400, [&o](long long n) { o.config.bankDelaySeconds = static_cast<int>(n); });
  app.add_flag_callback("--quiet", [&o] { o.config.accessLog = false; }, "no access log on stderr");
  app.add_option_function<std::string>(
         "--unlock",
         [&o](const std::string& who) {
           // An empty value would name no one, so it is refused.
           if (who.empty()) throw std::invalid_argument("--unlock needs a user number or an address");
           o.unlock = who;
         },
         "lift the login lock of a user number or a client address in the store (--db), then exit; the server may "
         "be running")
      ->type_name("USER|ADDRESS");
  AddNumber(app, "--debug-row-delay-us", "pause after each stored business row (crash tests only)", 0, 10000000,
            [&o](long long n) { o.config.debugRowDelayMicros = static_cast<int>(n); });
  // Unknown arguments stay in remaining() instead of failing the parse; ParseServerOptions rejects
  // them afterwards unless help or version was asked.
  app.allow_extras();
}

// The part of the message before its first colon, or the whole message when it has none.
std::string OptionOf(const std::string& message) { return message.substr(0, message.find(':')); }

// The folder of this program (kvtreasury), "" when unknown.
std::filesystem::path ProgramDir() {
  std::error_code error;
  // On Linux /proc/self/exe links to the running program; where it cannot be read the empty path
  // is returned.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

// The ServerOptions exists only so that Describe has fields to bind; nothing is parsed.
std::string ServerUsage() {
  ServerOptions o;
  CLI::App app("", "kvtreasury");
  Describe(app, o);
  return app.help();
}

std::string ServerVersion() { return std::string("kvtreasury ") + KV_VERSION; }

std::string DefaultDbPath() {
  // An unset or empty XDG_DATA_HOME falls back to HOME, and an unset or empty HOME to the current
  // folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kvtreasury/treasury.db";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/kvtreasury/treasury.db";
}

std::string DefaultDataDir() {
  // When ProgramDir is empty, the result is relative to the current folder.
  if (const char* dir = std::getenv("KV_DATA_DIR"); dir && *dir) return dir;
  // <prefix>/share/kvpayment/data of an installation; the build tree links
  // the same place to the source tree's data/.
  return (ProgramDir() / KV_BIN_TO_DATADIR / "data").lexically_normal().string();
}

ServerOptions ParseServerOptions(const std::vector<std::string>& args) {
  ServerOptions o;
  // A running demo shows a payment "sent to bank" for a moment before the
  // bank answers; tests build their config with no delay.
  o.config.bankDelaySeconds = 5;
  // Set before parsing, so --port and the other options overwrite these values.
  o.listen.port = 8380;
  o.dbPath = DefaultDbPath();
  o.dataDir = DefaultDataDir();
  CLI::App app("", "kvtreasury");
  Describe(app, o);
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& e) {
    throw std::invalid_argument(OptionOf(e.what()) + " needs a value");
  } catch (const CLI::ParseError& e) {
    throw std::invalid_argument(e.what());
  }
  // With --help or --version, leftover arguments are ignored so that the help or version can still
  // be printed.
  if (!o.help && !o.version && !app.remaining().empty())
    throw std::invalid_argument("unknown option " + app.remaining().front());
  return o;
}

}  // namespace kvt
