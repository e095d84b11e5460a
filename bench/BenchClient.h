#pragma once

// A client of kvtreasury for the server benchmarks: one kept-alive
// connection and the session of one login.
#include <httplib.h>

#include <string>

#include "core/QLIniPlus.h"

namespace kvbench {

class Client {
 public:
  explicit Client(int port) : http_("127.0.0.1", port) { http_.set_read_timeout(300, 0); }

  // The reply parsed; an empty packet when no answer came.
  QLIniPlus Send(const std::string& transaction, const QLIniPlus& request) {
    httplib::Headers headers;
    if (!token_.empty()) headers.emplace("Authorization", "Bearer " + token_);
    auto res = http_.Post(("/tx/" + transaction).c_str(), headers, request.ToXml(), "text/xml");
    QLIniPlus reply;
    if (res && res->status == 200) reply.FromXml(res->body);
    return reply;
  }

  bool Login(const std::string& usrnbr) {
    QLIniPlus request;
    request.SetValue("SYUSRLGNX", "USRNBR", usrnbr);
    request.SetValue("SYUSRLGNX", "USRPWD", "demo123");
    token_ = std::string(Send("SYUSRLGN", request).GetValue("SYUSRLGNZ", "SSNTKN"));
    return !token_.empty();
  }

 private:
  httplib::Client http_;
  std::string token_;
};

}  // namespace kvbench
