#include "payment/PaymentSubmission.h"

#include "comm/PagedQuery.h"
#include "comm/TQLCom.h"

std::optional<TPaymentAnswer> SendConfirming(TOnceSubmission& submission, const QLString& transaction,
                                             QLProperty& record,
                                             const std::function<QLIniPlus(const QLProperty&)>& packet,
                                             const std::function<bool(const QLString&)>& confirm) {
  for (;;) {
    const TPaymentAnswer answer = ReadPaymentAnswer(submission.Send(ModuleQLCom(), transaction, packet(record)));
    // A warning is confirmed once: a record already marked that is warned
    // again is refused as any other answer.
    if (answer.Confirmable() && record.GetValue("SETNBR") != "1") {
      if (!confirm(answer.Message.Trim().empty() ? answer.Code : answer.Message)) return std::nullopt;
      record["SETNBR"] = "1";
      continue;
    }
    return answer;
  }
}
