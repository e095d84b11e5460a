#include "server/ServerOptions.h"

#include <cstdlib>
#include <stdexcept>

#include "server/Amount.h"

namespace kvt {
namespace {

long long Number(const std::string& option, const std::string& value, long long min, long long max) {
  size_t used = 0;
  long long n = 0;
  try {
    n = std::stoll(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != value.size() || value.empty() || n < min || n > max)
    throw std::invalid_argument(option + " needs a number from " + std::to_string(min) + " to " + std::to_string(max));
  return n;
}

}  // namespace

std::string ServerUsage() {
  return "usage: kvtreasury [options]\n"
         "  --host ADDR             address to listen on (default 127.0.0.1; others need --cert and --key)\n"
         "  --port N                port (default 8380; 0 picks a free one)\n"
         "  --cert FILE --key FILE  serve HTTPS with this certificate and private key (PEM)\n"
         "  --db FILE               SQLite store (default " + DefaultDbPath() + "; :memory: for none)\n"
         "  --db postgresql://...   PostgreSQL store, shared by several instances\n"
         "  --seed demo|DIR         load the demo data (or the seed files of DIR) when the store is empty\n"
         "  --samples               with the seed, also its sample businesses (payments awaiting their voucher)\n"
         "  --data DIR              folder holding demo/ (default " + DefaultDataDir() + ")\n"
         "  --threads N             request threads (default 8)\n"
         "  --login-threads N       password-check threads (default 2)\n"
         "  --max-connections N     open connections in all (default 1024)\n"
         "  --max-per-address N     open connections from one address (default 64)\n"
         "  --header-seconds N      time for a request's headers, and longest silence (default 10)\n"
         "  --body-seconds N        time for a request's body (default 120)\n"
         "  --page-size N           records per page of paged lists (default 20)\n"
         "  --session-minutes N     lifetime of a login (default 480)\n"
         "  --accounting-date D     fixed accounting date yyyymmdd (default: today)\n"
         "  --max-body-mb N         largest request body (default 32)\n"
         "  --bank-delay N          seconds the bank simulator takes to settle a direct-link\n"
         "                          payment (default 5; 0 settles at the last approval)\n"
         "  --quiet                 no access log on stderr\n"
         "  --unlock USER|ADDRESS   lift the login lock of a user number or a client address in the\n"
         "                          store (--db), then exit; the server may be running\n"
         "  --debug-row-delay-us N  pause after each stored business row (crash tests only)\n";
}

std::string DefaultDbPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kvtreasury/treasury.db";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/kvtreasury/treasury.db";
}

std::string DefaultDataDir() {
  if (const char* dir = std::getenv("KV_DATA_DIR"); dir && *dir) return dir;
  return KV_SERVER_DATA_DIR;
}

ServerOptions ParseServerOptions(const std::vector<std::string>& args) {
  ServerOptions o;
  // A running demo shows a payment "sent to bank" for a moment before the
  // bank answers; tests build their config with no delay.
  o.config.bankDelaySeconds = 5;
  o.listen.port = 8380;
  o.dbPath = DefaultDbPath();
  o.dataDir = DefaultDataDir();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--host") {
      o.listen.host = next();
    } else if (a == "--port") {
      o.listen.port = static_cast<int>(Number(a, next(), 0, 65535));
    } else if (a == "--cert") {
      o.listen.certFile = next();
    } else if (a == "--key") {
      o.listen.keyFile = next();
    } else if (a == "--db") {
      o.dbPath = next();
    } else if (a == "--seed") {
      o.seed = next();
    } else if (a == "--samples") {
      o.samples = true;
    } else if (a == "--data") {
      o.dataDir = next();
    } else if (a == "--threads") {
      o.listen.threads = static_cast<int>(Number(a, next(), 1, 256));
    } else if (a == "--login-threads") {
      o.listen.loginThreads = static_cast<int>(Number(a, next(), 1, 64));
    } else if (a == "--max-connections") {
      o.listen.maxConnections = static_cast<int>(Number(a, next(), 1, 100000));
    } else if (a == "--max-per-address") {
      o.listen.maxPerAddress = static_cast<int>(Number(a, next(), 1, 100000));
    } else if (a == "--header-seconds") {
      o.listen.headerSeconds = static_cast<int>(Number(a, next(), 1, 3600));
    } else if (a == "--body-seconds") {
      o.listen.bodySeconds = static_cast<int>(Number(a, next(), 1, 3600));
    } else if (a == "--unlock") {
      o.unlock = next();
      if (o.unlock.empty()) throw std::invalid_argument("--unlock needs a user number or an address");
    } else if (a == "--page-size") {
      o.config.pageSize = static_cast<int>(Number(a, next(), 1, 100000));
    } else if (a == "--session-minutes") {
      o.config.sessionSeconds = Number(a, next(), 1, 7 * 24 * 60) * 60;
    } else if (a == "--accounting-date") {
      const std::string& d = next();
      if (d.size() != 8 || !ParseDate(d)) throw std::invalid_argument("--accounting-date needs a date yyyymmdd");
      o.config.accountingDate = d;
    } else if (a == "--max-body-mb") {
      o.config.limits.maxBodyBytes = static_cast<size_t>(Number(a, next(), 1, 1024)) * 1024 * 1024;
    } else if (a == "--bank-delay") {
      o.config.bankDelaySeconds = static_cast<int>(Number(a, next(), 0, 86400));
    } else if (a == "--quiet") {
      o.config.accessLog = false;
    } else if (a == "--debug-row-delay-us") {
      o.config.debugRowDelayMicros = static_cast<int>(Number(a, next(), 0, 10000000));
    } else {
      throw std::invalid_argument("unknown option " + a);
    }
  }
  return o;
}

}  // namespace kvt
