#include "comm/OnceSubmission.h"

#include "comm/TQLCom.h"
#include "contracts/QLComContract.h"
#include "core/RequestId.h"
#include "core/TException.h"

QLIniPlus TOnceSubmission::Send(const TQLCom& com, const QLString& transaction, const QLIniPlus& request) {
  const QLString text = transaction + "\n" + request.ToXml();
  if (pendingId_.empty() || text != pendingRequest_) {
    pendingId_.clear();
    pendingRequest_ = text;
    lastId_ = NewSubmissionId();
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
