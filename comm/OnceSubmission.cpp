#include "comm/OnceSubmission.h"

#include <cstdint>
#include <mutex>
#include <random>

#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/TException.h"

QLString TOnceSubmission::NewId() {
  static std::mutex mutex;
  static std::mt19937_64 engine{[] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }()};
  static const char kHex[] = "0123456789abcdef";
  std::lock_guard<std::mutex> lock(mutex);
  QLString id;
  for (int part = 0; part < 2; ++part) {
    uint64_t v = engine();
    for (int i = 0; i < 16; ++i, v >>= 4) id.push_back(kHex[v & 15]);
  }
  return id;
}

QLIniPlus TOnceSubmission::Send(const TQLCom& com, const QLString& transaction, const QLIniPlus& request) {
  const QLString text = transaction + "\n" + request.ToXml();
  if (pendingId_.empty() || text != pendingRequest_) {
    pendingId_.clear();
    pendingRequest_ = text;
    lastId_ = NewId();
  } else {
    lastId_ = pendingId_;
  }
  try {
    QLIniPlus reply = com.CommString(transaction, request, kQLComExchangeMode, lastId_);
    pendingId_.clear();
    return reply;
  } catch (const TNoReply& e) {
    pendingId_ = lastId_;
    throw TException("APSUB01  ;" + e.Message);
  } catch (const TException& e) {
    // A refusal in the server's words is an outcome. A reply that could not
    // be read or held no result says nothing of one: the id stays for a
    // resend, which learns the outcome.
    if (e.Message.compare(0, 8, "%SERVER%") == 0)
      pendingId_.clear();
    else
      pendingId_ = lastId_;
    throw;
  }
}
