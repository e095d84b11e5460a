// The reference common module, libCommonDll.so: CallFunc as
// contracts/CommonModuleContract.h describes it, and QLCommonInit for its host
// (contracts/CommonInit.h). Packets cross as XML text; nothing
// allocated on one side is freed on the other.
#include <cstring>
#include <memory>
#include <mutex>

#include "contracts/CommonInit.h"
#include "contracts/CommonModuleContract.h"
#include "contracts/SysCmdContract.h"
#include "core/TException.h"
#include "hostlibs/common/CommonCommands.h"
#include "hostlibs/common/CommonContext.h"
#include "platform/BorrowedWindowSystem.h"
#include "platform/Library.h"

namespace {

// The mutex guards reading and replacing Context; a command itself runs outside it.
struct TCommonState {
  std::mutex Mutex;
  std::unique_ptr<TCommonContext> Context;
};

TCommonState& State() {
  static TCommonState* state = new TCommonState;  // outlives the dialogs at exit
  return *state;
}

// Copies at most QL_ERROR_TEXT_SIZE - 1 characters and writes the terminator itself, since strncpy
// leaves none when the text fills the space; a null buffer is skipped.
void PutError(char* err, const char* text) {
  if (err == nullptr) return;
  std::strncpy(err, text, QL_ERROR_TEXT_SIZE - 1);
  err[QL_ERROR_TEXT_SIZE - 1] = '\0';
}

// Hands the host the XML text and its length through the host's own callback; with no callback the
// reply is dropped.
void PutPacket(void* context, QLCommonPutReply putReply, const QLIniPlus& packet) {
  if (putReply == nullptr) return;
  const QLString text = packet.ToXml();
  putReply(context, text.c_str(), text.Length());
}

}  // namespace

extern "C" {

KV_EXPORT bool QL_STDCALL QLCommonInit(void* sysCmdHandle, char* err) {
  auto command = reinterpret_cast<QLSysCmdCommand>(GetProcAddressByOrdinal(sysCmdHandle, kSysCmdCommand));
  // Both the command entry and the session-value entry must resolve before anything changes, so a
  // rejected handle leaves any earlier context in place.
  if (command == nullptr || GetProcAddressByOrdinal(sysCmdHandle, kSysCmdGetValue) == nullptr) {
    PutError(err, "not a system command library of this contract");
    return false;
  }
  std::lock_guard<std::mutex> lock(State().Mutex);
  // A second call replaces the context, so later commands use the newest handle.
  State().Context = std::make_unique<TCommonContext>(sysCmdHandle);
  // The dialogs go where the host draws windows, when it lent its system.
  if (void* hostSystem = command(QL_SYSCMD_OP_GET_HANDLE, kHostWindowSystemKey))
    SetWindowSystem(std::make_unique<TBorrowedWindowSystem>(*static_cast<TWindowSystem*>(hostSystem)));
  else
    SetWindowSystem(nullptr);
  return true;
}

// Returns -1 when the module was not initialised or the request is not a packet. It returns 0 once
// a command ran, even when that command answered SYSERR. The reply is passed to putReply on every
// path.
KV_EXPORT int QL_STDCALL CallFunc(const char* request, int requestLength, void* replyContext,
                                  QLCommonPutReply putReply) {
  TCommonContext* context;
  {
    std::lock_guard<std::mutex> lock(State().Mutex);
    context = State().Context.get();
  }
  QLIniPlus reply;
  if (context == nullptr) {
    reply.SetValue("RETURN", "RESULT", "SYSERR", 0);
    reply.SetValue("RETURN", "ERRMSG", "the common module was not initialised by its host (QLCommonInit)", 0);
    PutPacket(replyContext, putReply, reply);
    return -1;
  }
  QLIniPlus packet;
  try {
    // A null request or a non-positive length parses as empty text.
    packet.FromXml(std::string_view(request != nullptr ? request : "", requestLength > 0 ? requestLength : 0));
  } catch (const TException&) {
    reply.SetValue("RETURN", "RESULT", "SYSERR", 0);
    reply.SetValue("RETURN", "ERRMSG", "Failure to parse package[xml]!", 0);
    PutPacket(replyContext, putReply, reply);
    return -1;
  }
  try {
    // Any std::exception a command raises becomes a SYSERR reply carrying its message.
    reply = RunCommonCommand(*context, packet);
  } catch (const std::exception& e) {
    reply = QLIniPlus();
    reply.SetValue("RETURN", "RESULT", "SYSERR", 0);
    reply.SetValue("RETURN", "ERRMSG", e.what(), 0);
  }
  PutPacket(replyContext, putReply, reply);
  return 0;
}

}  // extern "C"
