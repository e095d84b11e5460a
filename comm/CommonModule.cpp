/*
 * Exchanges XML packets with the host's common module through its exported CallFunc. The request
 * goes out as text, and the module answers through a callback that copies the reply into a local
 * buffer. GetAccountInfo builds a command-17 request from the account number and options, then
 * turns the module's RETURN result into either the ACACTINFY record or a TException.
 */
#include "comm/CommonModule.h"

#include "contracts/CommonModuleContract.h"
#include "core/TException.h"
#include "platform/Library.h"
#include "session/LibraryHandles.h"

namespace {

// The reply as the callback delivered it; given tells "no reply" apart from an empty one.
struct ReplyText {
  bool given = false;
  QLString text;
};

// Called by the common module with its reply. A null or non-positive-length reply is stored as
// empty, but still counts as given.
void QL_STDCALL PutReply(void* context, const char* reply, int replyLength) {
  auto* out = static_cast<ReplyText*>(context);
  out->given = true;
  if (reply != nullptr && replyLength > 0) out->text.assign(reply, static_cast<size_t>(replyLength));
  else out->text.clear();
}

}  // namespace

void* CommonModuleHandle() { return GetLibraryHandle("Application.CommonDll"); }

int CallCommon(void* commonModule, int command, QLIniPlus& request, QLIniPlus& reply) {
  auto callFunc = reinterpret_cast<QLCommonCallFunc>(GetProcAddressByName(commonModule, "CallFunc"));
  // A missing entry point returns -1 before the request is changed, so the caller's packets stay
  // untouched.
  if (callFunc == nullptr) return -1;
  QLProperty commandRecord;
  commandRecord["COMMAND"] = QLString::FromInt(command);
  // Writes COMMAND into record 0, replacing any command the request already held.
  request.SetRecord("COMMAND", commandRecord, 0);

  const QLString requestText = request.ToXml();
  ReplyText answer;
  callFunc(requestText.c_str(), requestText.Length(), &answer, &PutReply);
  // When the callback was never called, the reply is left as it was and the call still returns 0.
  if (answer.given) {
    QLIniPlus parsed;
    try {
      parsed.FromXml(answer.text);
    } catch (const TException&) {
      // A parse failure raises before assignment, so the caller's reply keeps its old contents.
      throw TException("Failure to parse package[xml]!");
    }
    reply = std::move(parsed);
  }
  return 0;
}

int CallCommon(int command, QLIniPlus& request, QLIniPlus& reply) {
  return CallCommon(CommonModuleHandle(), command, request, reply);
}

QLProperty GetAccountInfo(void* commonModule, const QLString& accountNumber, const TAccountQueryOptions& options) {
  QLIniPlus request;
  request.SetValue("ACQRYACTX", "BACNBR", accountNumber, 0);
  // ShowMultiple is sent as "Y" only for exactly 1; any other value sends "N".
  request.SetValue("ACINFO", "SHOWMUTIL", options.ShowMultiple == 1 ? "Y" : "N", 0);
  // The default "D" sends no status, so the module applies its own.
  if (options.StatusCode != "D") request.SetValue("ACQRYACTX", "STSCOD", options.StatusCode, 0);
  if (!options.AccountSequence.empty()) request.SetValue("ACQRYACTX", "ACTSEQ", options.AccountSequence, 0);
  if (!options.UseCode.empty()) request.SetValue("SYCOMSRCX", "USECOD", options.UseCode, 0);

  QLIniPlus reply;
  CallCommon(commonModule, kCommonCommandAccountInfo, request, reply);
  // With no reply (CallCommon returned -1), RESULT is missing and the lookup below raises BLAPI06.
  const QLString result = reply.GetValue("RETURN", "RESULT");
  if (result == "SYSERR") throw TException(reply.GetValue("RETURN", "ERRMSG"));
  if (result == "FALSE") throw TException("BLAPI06");
  QLProperty account;
  if (!reply.GetRecord("ACACTINFY", 0, account) || account.GetValue("ACTNAM").empty())
    throw TException("BLAPI06");
  return account;
}

QLProperty GetAccountInfo(const QLString& accountNumber, const TAccountQueryOptions& options) {
  return GetAccountInfo(CommonModuleHandle(), accountNumber, options);
}
