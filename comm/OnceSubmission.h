#pragma once

#include "core/QLIniPlus.h"
#include "core/QLString.h"

class TQLCom;

// A submission that is done at most once whatever becomes of its reply.
// Each new submission goes under a new request id. When no reply came (a
// timeout, a connection lost after the request left), the server may or
// may not have done it: the id is kept, and sending the same request again
// goes under the same id, so that the server answers with the outcome of
// the first one instead of doing the business a second time. Any reply, a
// refusal included, ends the submission; a changed request is a new one.
// One object per window that submits; not shared between threads.
class TOnceSubmission {
 public:
  // Sends `request` under `transaction`. Returns the reply; a server
  // refusal raises as every exchange does. Without a reply raises
  // TException "APSUB01  ;<the library's text>": the outcome is unknown. A
  // reply that cannot be read raises as ever, and also keeps the id.
  QLIniPlus Send(const TQLCom& com, const QLString& transaction, const QLIniPlus& request);

  // True while the last submission's outcome is unknown.
  bool Pending() const { return !pendingId_.empty(); }
  // The id the last submission went under.
  const QLString& LastId() const { return lastId_; }

 private:
  QLString pendingRequest_;  // the transaction and the request's text
  QLString pendingId_;
  QLString lastId_;
};
