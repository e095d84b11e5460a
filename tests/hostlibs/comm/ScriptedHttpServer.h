/*
 * Tests push Steps before the client connects. A background thread polls the listener every 20 ms
 * and reads one full request per accepted connection. It records the request in seen_ and takes
 * the next Step from the front of script_, or replies 200 with defaultBody when the script is
 * empty. script_ and seen_ are shared with the test thread under mutex_. Silent sockets stay open
 * until destruction, which sets stop_, joins the thread, then closes them and the listener.
 */
#pragma once

// A tiny HTTP server on a free loopback port whose every connection follows
// a script: answer, close without answering, or stay silent. It records
// what each request carried. Connections are served one after another.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedHttpServer {
 public:
  enum class Action { Reply, Close, Silent };
  struct Step {
    Action action = Action::Reply;
    int status = 200;
    std::string body;
  };
  struct Seen {
    std::string method, path, body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string Header(const std::string& name) const {
      auto it = headers.find(name);
      return it == headers.end() ? std::string() : it->second;
    }
  };

  ScriptedHttpServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 16);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Loop(); });
  }

  ~ScriptedHttpServer() {
    // The loop sees stop_ within one 20 ms poll, but join can wait up to 5 s if Read is blocked on
    // a quiet connection.
    stop_ = true;
    thread_.join();
    for (int fd : silent_) close(fd);
    close(listener_);
  }

  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void Push(Step step) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(std::move(step));
  }
  void Reply(std::string body, int status = 200) { Push(Step{Action::Reply, status, std::move(body)}); }

  // Returns a copy, so the test can inspect it while the server thread keeps appending.
  std::vector<Seen> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

  // The answer when nothing is scripted.
  std::string defaultBody = "ok";

 private:
  void Loop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      Serve(fd);
    }
  }

  // Reads one request; false when the peer went away first.
  bool Read(int fd, Seen& seen) {
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t want = 0;
    for (;;) {
      if (headerEnd == std::string::npos) {
        headerEnd = data.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
          ParseHead(data.substr(0, headerEnd), seen);
          // want is the total number of bytes needed: head, the 4-byte blank line, and
          // Content-Length. A missing header gives stoul("0") = 0, and "12" becomes "012" = 12.
          // For example, headerEnd 100 with length 12 gives want 116.
          want = headerEnd + 4 + std::stoul("0" + seen.Header("content-length"));
        }
      }
      if (headerEnd != std::string::npos && data.size() >= want) break;
      pollfd p{fd, POLLIN, 0};
      // Five seconds with no data, or a closed peer, abandons the request; Serve then closes the
      // socket and records nothing.
      if (poll(&p, 1, 5000) <= 0) return false;
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<size_t>(n));
    }
    // Any bytes past want, such as a second request on the same connection, are dropped.
    seen.body = data.substr(headerEnd + 4, want - headerEnd - 4);
    return true;
  }

  // Splits the request line at its first two spaces into method and path. Each later line holding
  // a colon becomes a header, with its name lower-cased and leading spaces cut from its value. A
  // repeated header keeps its last value.
  static void ParseHead(const std::string& head, Seen& seen) {
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    size_t sp1 = first.find(' ');
    size_t sp2 = first.find(' ', sp1 + 1);
    seen.method = first.substr(0, sp1);
    seen.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
      size_t end = head.find("\r\n", at);
      if (end == std::string::npos) end = head.size();
      std::string line = head.substr(at, end - at);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        size_t v = line.find_first_not_of(' ', colon + 1);
        seen.headers[name] = v == std::string::npos ? std::string() : line.substr(v);
      }
      at = end + 2;
    }
  }

  void Serve(int fd) {
    Seen seen;
    if (!Read(fd, seen)) {
      close(fd);
      return;
    }
    // The request is recorded before the step is taken, so Requests() also lists connections
    // answered with Close or Silent.
    Step step{Action::Reply, 200, defaultBody};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back(seen);
      if (!script_.empty()) {
        step = script_.front();
        script_.pop_front();
      }
    }
    if (step.action == Action::Silent) {
      // Left unanswered and open until the destructor, so the client sees a timeout rather than a
      // close.
      silent_.push_back(fd);
      return;
    }
    if (step.action == Action::Reply) {
      // An exact Content-Length plus Connection: close tells the client where the body ends.
      std::string out = "HTTP/1.1 " + std::to_string(step.status) + " Scripted\r\nContent-Type: text/xml; charset=GBK\r\n" +
                        "Content-Length: " + std::to_string(step.body.size()) + "\r\nConnection: close\r\n\r\n" +
                        step.body;
      size_t sent = 0;
      while (sent < out.size()) {
        // MSG_NOSIGNAL stops a client that hung up from raising SIGPIPE in the test program; a
        // failed send just ends the reply.
        ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
    }
    close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::deque<Step> script_;
  std::vector<Seen> seen_;
  std::vector<int> silent_;
};
