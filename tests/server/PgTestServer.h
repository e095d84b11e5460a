#pragma once

// A PostgreSQL server of its own for a test or a load run: the cluster is
// made with initdb in a temporary folder (C collation, UTF-8) and started
// with pg_ctl on a free loopback port; it is stopped and removed with this
// object. PostgreSQL refuses to run as root, so as root the server runs as
// the user "nobody". Without the PostgreSQL binaries it does not start and
// Problem() says so.

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kvtest {

class PgTestServer {
 public:
  PgTestServer() {
    bin_ = FindBinaries();
    if (bin_.empty()) {
      problem_ = "the PostgreSQL server binaries (initdb, pg_ctl; Debian package postgresql) are not installed";
      return;
    }
    static int counter = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("kvpg-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    asUser_ = ::geteuid() == 0 ? "nobody" : "";
    if (!asUser_.empty()) {
      const passwd* pw = ::getpwnam(asUser_.c_str());
      if (!pw || ::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        problem_ = "cannot hand " + dir_.string() + " to the user " + asUser_;
        return;
      }
    }
    port_ = FreePort();
    const std::string data = (dir_ / "data").string();
    if (!Run(bin_ + "/initdb -D " + data + " -U kvtest --auth=trust --locale=C -E UTF8 --no-sync", "initdb.log")) {
      problem_ = "initdb failed: " + Text("initdb.log");
      return;
    }
    const std::string options = "-p " + std::to_string(port_) + " -k " + dir_.string() +
                                " -c listen_addresses=127.0.0.1 -c max_connections=300";
    if (!Run(bin_ + "/pg_ctl -D " + data + " -l " + (dir_ / "server.log").string() + " -w -t 60 -o '" + options +
                 "' start",
             "pg_ctl.log")) {
      problem_ = "pg_ctl start failed: " + Text("pg_ctl.log") + Text("server.log");
      return;
    }
    running_ = true;
  }

  ~PgTestServer() {
    if (running_) Run(bin_ + "/pg_ctl -D " + (dir_ / "data").string() + " -m immediate -w stop", "stop.log");
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }
  PgTestServer(const PgTestServer&) = delete;
  PgTestServer& operator=(const PgTestServer&) = delete;

  // False only where the PostgreSQL binaries are absent.
  bool Installed() const { return !bin_.empty(); }
  bool Running() const { return running_; }
  const std::string& Problem() const { return problem_; }

  // A new, empty database; its URI, or the empty text with the reason in
  // Problem().
  std::string NewDatabase(const std::string& name) {
    PGconn* conn = PQconnectdb(Uri("postgres").c_str());
    bool made = PQstatus(conn) == CONNECTION_OK;
    if (made) {
      PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
      made = PQresultStatus(r) == PGRES_COMMAND_OK;
      if (!made) problem_ = PQresultErrorMessage(r);
      PQclear(r);
    } else {
      problem_ = PQerrorMessage(conn);
    }
    PQfinish(conn);
    return made ? Uri(name) : std::string();
  }

  std::string Uri(const std::string& database) const {
    return "postgresql://kvtest@127.0.0.1:" + std::to_string(port_) + "/" + database;
  }

 private:
  static std::string FindBinaries() {
    std::string best;
    std::error_code ignored;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored)) {
      const std::filesystem::path bin = e.path() / "bin";
      if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl") &&
          bin.string() > best)
        best = bin.string();
    }
    return best;
  }

  static int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
      port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
  }

  // Runs a command of this class (paths it made itself), as the server's
  // user, its output into a log file of the folder.
  bool Run(const std::string& command, const std::string& log) const {
    const std::string as = asUser_.empty() ? "" : "runuser -u " + asUser_ + " -- ";
    return std::system((as + command + " > " + (dir_ / log).string() + " 2>&1").c_str()) == 0;
  }

  std::string Text(const std::string& log) const {
    std::ifstream in(dir_ / log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string bin_, asUser_, problem_;
  std::filesystem::path dir_;
  int port_ = 0;
  bool running_ = false;
};

}  // namespace kvtest
