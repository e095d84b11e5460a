// The communication library's entries (contract: contracts/QLComContract.h),
// answered by ordinal through QLEntry.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "contracts/QLComContract.h"
#include "contracts/QLComObserver.h"
#include "hostlibs/LibraryBlock.h"
#include "hostlibs/comm/TreasuryClient.h"

namespace {

// The host's observer of the exchanges (QLComObserver.h).
struct TObserver {
  // Guards Fn and Context together, so a reader never sees a function from one registration with
  // the context of another.
  std::mutex Mutex;
  QLComObserverFn Fn = nullptr;
  void* Context = nullptr;
};

// A function-local static is constructed on first use, so the observer exists before any entry can
// touch it.
TObserver& Observer() {
  static TObserver observer;
  return observer;
}

void Observe(int event, const char* transactionCode, const std::string& text) {
  QLComObserverFn fn;
  void* context;
  {
    std::lock_guard<std::mutex> lock(Observer().Mutex);
    fn = Observer().Fn;
    context = Observer().Context;
  }
  // The lock is released before calling the observer, so an observer that calls QLComSetObserver
  // does not deadlock. Send events carry no text (null, 0).
  if (fn != nullptr)
    fn(context, event, transactionCode, event == kQLComObserveSend ? nullptr : text.c_str(),
       event == kQLComObserveSend ? 0 : static_cast<int>(text.size()));
}

void PutError(char* errorText, const std::string& text) {
  if (errorText == nullptr) return;
  // Messages longer than the caller's buffer are cut to kQLComErrorTextSize - 1 bytes so the
  // terminator always fits.
  size_t n = std::min(text.size(), static_cast<size_t>(kQLComErrorTextSize - 1));
  std::memcpy(errorText, text.data(), n);
  errorText[n] = '\0';
}

// Hands a block to the caller; released through ordinal 4 (free).
bool PutBlock(const std::string& text, char** block, int* length, char* errorText) {
  // Without both output pointers the reply has nowhere to go, so the call fails with a reason.
  if (block == nullptr || length == nullptr) {
    PutError(errorText, "No place for the reply was given.");
    return false;
  }
  switch (HandOutBlock(text, block, length)) {
    case THandOutResult::Done: return true;
    case THandOutResult::TooLarge: PutError(errorText, "The reply is too large."); return false;
    case THandOutResult::OutOfMemory: PutError(errorText, "Out of memory for the reply."); return false;
  }
  return false;
}

// The id the caller chose for this thread's next submission; empty: a new one.
thread_local std::string nextRequestId;

// An id has 8 to 64 characters, each a letter, digit or '-'. For example, "abc-1234" passes, while
// "abc_1234" or "short" fail.
bool ValidRequestId(std::string_view id) {
  if (id.size() < 8 || id.size() > 64) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
  return true;
}

bool Exchange(TreasuryClient::Kind kind, const char* transactionCode, const char* request, char** reply,
              int* replyLength, char* errorText) {
  std::string requestId;
  // The swap takes the thread's pending id and leaves it empty, so a chosen id is used by exactly
  // one submission, even one refused below for missing arguments.
  requestId.swap(nextRequestId);
  // Outputs are cleared first so that any failure leaves a null reply and length 0.
  if (reply) *reply = nullptr;
  if (replyLength) *replyLength = 0;
  if (transactionCode == nullptr || request == nullptr) {
    PutError(errorText, "No transaction code or request was given.");
    return false;
  }
  std::string answer, error;
  // The observer sees the send before the exchange and then exactly one of failure or reply.
  Observe(kQLComObserveSend, transactionCode, std::string());
  if (!LibraryClient().Exchange(kind, transactionCode, request, answer, error, requestId)) {
    Observe(kQLComObserveFailure, transactionCode, error);
    PutError(errorText, error);
    return false;
  }
  Observe(kQLComObserveReply, transactionCode, answer);
  // A reply that arrived can still fail here if it cannot be handed out; the observer has already
  // seen it.
  return PutBlock(answer, reply, replyLength, errorText);
}

constexpr const char* kNoAttachments =
    "The treasury server offers no file or attachment transfer to this communication library.";

}  // namespace

// Entries have C linkage (they are handed out as plain function pointers)
// but stay local: QLEntry is the library's only exported symbol.
extern "C" {

static bool QL_STDCALL InitCom(void* /*handle*/, bool flag, const char* text, char* errorText) {
  std::string error;
  // A null text is treated as empty, so the other sources alone decide the settings.
  if (!LibraryClient().Configure(text ? text : "", flag, error)) {
    PutError(errorText, error);
    return false;
  }
  return true;
}

static int QL_STDCALL Release() {
  LibraryClient().Release();
  return 0;
}

static bool QL_STDCALL CommString(const char* code, const char* request, int /*mode*/, char** reply, int* replyLength,
                           char* errorText) {
  return Exchange(TreasuryClient::Kind::Business, code, request, reply, replyLength, errorText);
}

// Blocks come from HandOutBlock's malloc, so they must be released here with free, inside the
// library that allocated them.
static void QL_STDCALL FreeBlock(void* block) { std::free(block); }

static bool QL_STDCALL CommLogin(const char* code, const char* request, int /*mode*/, char** reply, int* replyLength,
                          char* errorText) {
  return Exchange(TreasuryClient::Kind::Login, code, request, reply, replyLength, errorText);
}

static bool QL_STDCALL CommLogoff(const char* code, const char* request, int /*mode*/, char** reply, int* replyLength,
                           char* errorText) {
  return Exchange(TreasuryClient::Kind::Logoff, code, request, reply, replyLength, errorText);
}

static bool QL_STDCALL DownloadAttachFile(const char* /*attachNumber*/, char** content, int* contentLength,
                                   char** second, int* secondLength, char* errorText) {
  if (content) *content = nullptr;
  if (contentLength) *contentLength = 0;
  if (second) *second = nullptr;
  if (secondLength) *secondLength = 0;
  PutError(errorText, kNoAttachments);
  return false;
}

static bool QL_STDCALL UploadAttachFile(const char* /*fileName*/, const char* /*content*/, int /*contentLength*/,
                                 char* attachNumber, char* errorText) {
  if (attachNumber) attachNumber[0] = '\0';
  PutError(errorText, kNoAttachments);
  return false;
}

static bool QL_STDCALL GetFile(const char* /*fileName*/, char** content, int* contentLength, int /*reserved*/,
                        char* errorText) {
  if (content) *content = nullptr;
  if (contentLength) *contentLength = 0;
  PutError(errorText, kNoAttachments);
  return false;
}

static bool QL_STDCALL DownloadProp(char* errorText) {
  PutError(errorText, kNoAttachments);
  return false;
}

// The two texts of the certificate logins name a certificate and its
// secret; this library logs in by the packet's user number and password
// alone, so they are not sent anywhere.
static bool QL_STDCALL CommCheckUser(const char* /*firstText*/, const char* /*secondText*/, int /*secondLength*/,
                              const char* code, const char* request, int /*mode*/, char** reply,
                              int* replyLength, char* errorText) {
  return Exchange(TreasuryClient::Kind::Login, code, request, reply, replyLength, errorText);
}

// Every exchange opens its own connection, so a thread needs no set-up.
static bool QL_STDCALL InitThreadGlobalData(uint32_t /*value*/, char* /*errorText*/) { return true; }

// text1: "GET" or "POST"; text2: the path; text6 with its length: the body.
// Returns the HTTP status, or -1 with the error text as the reply.
static int QL_STDCALL RequestExt(bool flag, int value, const char* text1, const char* text2,
                          const char* /*text3*/, const char* /*text4*/, const char* /*text5*/, const char* text6,
                          int text6Length, char** reply, int* replyLength) {
  if (reply) *reply = nullptr;
  if (replyLength) *replyLength = 0;
  if (flag) {
    // With flag set, the call only records the thread's next request id. It needs value
    // kQLComExtNextRequestId and either an empty text (the next exchange gets a new id) or a valid
    // id; anything else gives -1 and changes nothing.
    if (value != kQLComExtNextRequestId || text1 == nullptr || (*text1 != '\0' && !ValidRequestId(text1))) return -1;
    nextRequestId = text1;
    return 0;
  }
  std::string body;
  // A null body, or a length of 0 or less, sends no body.
  std::string_view sent = (text6 && text6Length > 0) ? std::string_view(text6, text6Length) : std::string_view();
  int status = LibraryClient().Raw(text1 ? text1 : "", text2 ? text2 : "", sent, body);
  char ignored[kQLComErrorTextSize] = {};
  // If the body cannot be handed out the reply stays null, but the status is still returned.
  PutBlock(body, reply, replyLength, ignored);
  return status;
}

static int QL_STDCALL GetComInfo(char* buffer) {
  if (buffer == nullptr) return 0;
  std::string info = LibraryClient().Info();
  // Info is truncated to kQLComInfoSize - 1 bytes and terminated; 1 means the buffer was filled.
  size_t n = std::min(info.size(), static_cast<size_t>(kQLComInfoSize - 1));
  std::memcpy(buffer, info.data(), n);
  buffer[n] = '\0';
  return 1;
}

static bool QL_STDCALL TestCom(const char* /*text*/, int /*length*/, char* errorText) {
  std::string error;
  if (!LibraryClient().Test(error)) {
    PutError(errorText, error);
    return false;
  }
  return true;
}

static bool QL_STDCALL CommCertLoginNew(const char* code, const char* request, int /*mode*/, const char* /*firstText*/,
                                 const char* /*secondText*/, int /*secondLength*/, char** reply,
                                 int* replyLength, char* errorText) {
  return Exchange(TreasuryClient::Kind::Login, code, request, reply, replyLength, errorText);
}

KV_EXPORT void QL_STDCALL QLComSetObserver(QLComObserverFn observer, void* context) {
  std::lock_guard<std::mutex> lock(Observer().Mutex);
  Observer().Fn = observer;
  Observer().Context = context;
}

// Maps each ordinal to its entry, cast to the contract's pointer type. An ordinal this library
// does not know returns null.
KV_EXPORT void* QLEntry(int ordinal) {
  switch (ordinal) {
    case kQLComInitCom: return reinterpret_cast<void*>(static_cast<QLComInitComFn>(&InitCom));
    case kQLComRelease: return reinterpret_cast<void*>(static_cast<QLComReleaseFn>(&Release));
    case kQLComCommString: return reinterpret_cast<void*>(static_cast<QLComExchangeFn>(&CommString));
    case kQLComFreeBlock: return reinterpret_cast<void*>(static_cast<QLComFreeBlockFn>(&FreeBlock));
    case kQLComCommLogin: return reinterpret_cast<void*>(static_cast<QLComExchangeFn>(&CommLogin));
    // Certificates are not used: the certificate login is the login.
    case kQLComCommCertLogin: return reinterpret_cast<void*>(static_cast<QLComExchangeFn>(&CommLogin));
    case kQLComCommLogoff: return reinterpret_cast<void*>(static_cast<QLComExchangeFn>(&CommLogoff));
    case kQLComDownloadAttachFile:
      return reinterpret_cast<void*>(static_cast<QLComDownloadAttachFileFn>(&DownloadAttachFile));
    case kQLComUploadAttachFile:
      return reinterpret_cast<void*>(static_cast<QLComUploadAttachFileFn>(&UploadAttachFile));
    case kQLComGetFile: return reinterpret_cast<void*>(static_cast<QLComGetFileFn>(&GetFile));
    case kQLComDownloadProp: return reinterpret_cast<void*>(static_cast<QLComDownloadPropFn>(&DownloadProp));
    case kQLComCommCheckUser: return reinterpret_cast<void*>(static_cast<QLComCommCheckUserFn>(&CommCheckUser));
    case kQLComInitThreadGlobalData:
      return reinterpret_cast<void*>(static_cast<QLComInitThreadGlobalDataFn>(&InitThreadGlobalData));
    case kQLComRequestExt: return reinterpret_cast<void*>(static_cast<QLComRequestExtFn>(&RequestExt));
    case kQLComGetComInfo: return reinterpret_cast<void*>(static_cast<QLComGetComInfoFn>(&GetComInfo));
    case kQLComTestCom: return reinterpret_cast<void*>(static_cast<QLComTestComFn>(&TestCom));
    case kQLComCommCertLoginNew:
      return reinterpret_cast<void*>(static_cast<QLComCommCertLoginNewFn>(&CommCertLoginNew));
    default: return nullptr;
  }
}

}  // extern "C"
