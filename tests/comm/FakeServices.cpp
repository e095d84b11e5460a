// A scriptable stand-in for three host libraries at once, loaded by tests
// through the same handle mechanism a host uses. See FakeServicesState.h.
#include <cstdlib>
#include <cstring>

#include "contracts/CommonModuleContract.h"
#include "contracts/LdbContract.h"
#include "contracts/QLComContract.h"
#include "core/CodePage.h"
#include "tests/comm/FakeServicesState.h"

// extern "C" keeps the exported names unmangled, and default visibility exports them, so they can
// be looked up by name, as CommTest does for FakeServicesControl.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One state object per loaded library, created on first use and shared by every export; tests
// reach the same object through FakeServicesControl.
FakeServicesState& S() {
  static FakeServicesState state;
  return state;
}

// Copies text into a malloc'd, NUL-terminated block and counts it. FreeBlock or FreeBuffer must
// give each block back for the fixture's zero checks to pass; the two counters keep communication
// blocks apart from resource blocks.
char* Block(const std::string& text, int& counter) {
  char* p = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  ++counter;
  return p;
}

// Builds a call record, with defaults for the fields an entry does not use.
FakeComCall Call(int ordinal, std::string code = {}, std::string request = {}, std::string first = {},
                 std::string second = {}, int mode = 0, uint32_t value = 0) {
  return FakeComCall{ordinal, std::move(code), std::move(request), std::move(first), std::move(second), mode, value};
}

// The answer for an exchange of `code` through `ordinal`. In strict mode an
// exchange the test did not script gets a failure, so the code under test
// cannot quietly go on as if the server had agreed, and is recorded for the
// fixture to report; the queued answers stay as they are.
FakeComAnswer NextAnswer(int ordinal, const std::string& code) {
  FakeServicesState& s = S();
  // A queued answer with an empty code fits any exchange; one with a code fits only that code. For
  // example, with AnswerOk("X") queued and exchange "Y" arriving, "Y" is not scripted. In strict
  // mode it is then recorded as unexpected with scriptedCode "X", and the "X" answer stays queued.
  const bool scripted = !s.answers.empty() && (s.answers.front().code.empty() || s.answers.front().code == code);
  if (scripted) {
    FakeComAnswer a = s.answers.front();
    s.answers.pop_front();
    return a;
  }
  // Non-strict mode always succeeds. In strict mode an allowed code passes only while no answer is
  // queued, so it never slips ahead of scripted ones.
  if (!s.strict || (s.answers.empty() && s.unscripted.count(code)))
    return FakeComAnswer{true, kFakeOkReply, "", ""};
  s.unexpected.push_back(FakeUnexpected{ordinal, code, s.answers.empty() ? "" : s.answers.front().code});
  return FakeComAnswer{false, "", "unexpected exchange " + code, ""};
}

void PutError(char* errorText, const std::string& text) {
  std::strncpy(errorText, text.c_str(), kQLComErrorTextSize - 1);
}

// The shared tail of the reply-returning entries: a failure fills errorText and hands out no
// block, and a success hands out one counted block the caller frees with FreeBlock.
bool Answer(const FakeComCall& call, char** reply, int* replyLength, char* errorText) {
  FakeComAnswer a = NextAnswer(call.ordinal, call.code);
  if (!a.ok) {
    PutError(errorText, a.error);
    return false;
  }
  *reply = Block(a.reply, S().liveBlocks);
  *replyLength = static_cast<int>(a.reply.size());
  return true;
}

bool Exchange(int ordinal, const char* code, const char* request, int mode, char** reply, int* replyLength,
              char* errorText) {
  FakeComCall call;
  call.ordinal = ordinal;
  call.code = code;
  call.request = request;
  call.mode = mode;
  // swap moves the pending id into this call and leaves nextRequestId empty, so an id set through
  // RequestExt tags only the next exchange.
  call.requestId.swap(S().nextRequestId);
  S().calls.push_back(call);
  return Answer(call, reply, replyLength, errorText);
}

bool InitCom(void*, bool flag, const char* text, char* errorText) {
  // The flag is stored as mode 1 or 0 and the text as the request; the call is recorded before the
  // answer is taken.
  S().calls.push_back(Call(kQLComInitCom, "", text, "", "", flag ? 1 : 0, 0));
  FakeComAnswer a = NextAnswer(kQLComInitCom, "");
  if (!a.ok) PutError(errorText, a.error);
  return a.ok;
}
int Release() {
  S().calls.push_back(Call(kQLComRelease));
  // Records the call and returns 7 without taking an answer.
  return 7;
}
bool CommString(const char* c, const char* r, int m, char** rep, int* len, char* e) {
  return Exchange(kQLComCommString, c, r, m, rep, len, e);
}
void FreeBlock(void* block) {
  // Null is ignored, so freeing nothing leaves the count balanced.
  if (block == nullptr) return;
  --S().liveBlocks;
  std::free(block);
}
bool CommLogin(const char* c, const char* r, int m, char** rep, int* len, char* e) {
  return Exchange(kQLComCommLogin, c, r, m, rep, len, e);
}
bool CommCertLogin(const char* c, const char* r, int m, char** rep, int* len, char* e) {
  return Exchange(kQLComCommCertLogin, c, r, m, rep, len, e);
}
bool CommLogoff(const char* c, const char* r, int m, char** rep, int* len, char* e) {
  return Exchange(kQLComCommLogoff, c, r, m, rep, len, e);
}
bool DownloadAttachFile(const char* number, char** content, int* contentLength, char** second, int* secondLength,
                        char* errorText) {
  // The attachment number serves as the code, both in the record and for matching the queued
  // answer.
  S().calls.push_back(Call(kQLComDownloadAttachFile, number));
  FakeComAnswer a = NextAnswer(kQLComDownloadAttachFile, number);
  // Blocks may come back even with a failure; the caller still gives them back.
  *content = Block(a.reply, S().liveBlocks);
  *contentLength = static_cast<int>(a.reply.size());
  *second = Block("second", S().liveBlocks);
  *secondLength = 6;
  if (!a.ok) PutError(errorText, a.error);
  return a.ok;
}
bool UploadAttachFile(const char* fileName, const char* content, int contentLength, char* number,
                      char* errorText) {
  S().calls.push_back(Call(kQLComUploadAttachFile, fileName, std::string(content, contentLength)));
  FakeComAnswer a = NextAnswer(kQLComUploadAttachFile, fileName);
  if (!a.ok) {
    PutError(errorText, a.error);
    return false;
  }
  // On success the number written is the state's attachNumber.
  std::strncpy(number, S().attachNumber.c_str(), kQLComAttachNumberSize - 1);
  return true;
}
// The int argument is ignored.
bool GetFile(const char* fileName, char** content, int* contentLength, int, char* errorText) {
  S().calls.push_back(Call(kQLComGetFile, fileName));
  return Answer(S().calls.back(), content, contentLength, errorText);
}
bool DownloadProp(char* errorText) {
  S().calls.push_back(Call(kQLComDownloadProp));
  FakeComAnswer a = NextAnswer(kQLComDownloadProp, "");
  if (!a.ok) PutError(errorText, a.error);
  return a.ok;
}
bool CommCheckUser(const char* first, const char* second, int secondLength, const char* code, const char* request,
                   int mode, char** reply, int* replyLength, char* errorText) {
  // The second buffer is taken by its explicit length, so embedded NUL bytes are kept.
  S().calls.push_back(
      FakeComCall{kQLComCommCheckUser, code, request, first, std::string(second, secondLength), mode, 0});
  return Answer(S().calls.back(), reply, replyLength, errorText);
}
bool InitThreadGlobalData(uint32_t value, char* errorText) {
  S().calls.push_back(Call(kQLComInitThreadGlobalData, "", "", "", "", 0, value));
  FakeComAnswer a = NextAnswer(kQLComInitThreadGlobalData, "");
  if (!a.ok) PutError(errorText, a.error);
  return a.ok;
}
int RequestExt(bool flag, int value, const char* t1, const char* t2, const char*, const char*, const char*,
               const char* t6, int t6Length, char** reply, int* replyLength) {
  // With the flag set, only kQLComExtNextRequestId is accepted; any other value returns -1 and
  // records no call.
  if (flag) {
    // The request id of the next submission: kept, like the library, for
    // the next exchange, which records it; no answer is taken for it.
    if (value != kQLComExtNextRequestId) return -1;
    S().nextRequestId = t1;
    return 0;
  }
  // Recorded with t1 as code, t6 (by length) as request, t2 as first, and value; t1 is also the
  // code matched against the script.
  S().calls.push_back(Call(kQLComRequestExt, t1, std::string(t6, t6Length), t2, "", 0,
                                  static_cast<uint32_t>(value)));
  FakeComAnswer a = NextAnswer(kQLComRequestExt, t1);
  *reply = Block(a.reply, S().liveBlocks);
  *replyLength = static_cast<int>(a.reply.size());
  // The reply block is handed out on success and failure alike, so the caller frees it either way;
  // 200 marks success and -1 failure.
  return a.ok ? 200 : -1;
}
int GetComInfo(char* buffer) {
  S().calls.push_back(Call(kQLComGetComInfo));
  // Takes no answer and returns 1 in every case.
  std::strncpy(buffer, S().comInfo.c_str(), kQLComInfoSize - 1);
  return 1;
}
bool TestCom(const char* text, int length, char* errorText) {
  S().calls.push_back(Call(kQLComTestCom, "", std::string(text, length)));
  FakeComAnswer a = NextAnswer(kQLComTestCom, "");
  if (!a.ok) PutError(errorText, a.error);
  return a.ok;
}
bool CommCertLoginNew(const char* code, const char* request, int mode, const char* first, const char* second,
                      int secondLength, char** reply, int* replyLength, char* errorText) {
  S().calls.push_back(
      FakeComCall{kQLComCommCertLoginNew, code, request, first, std::string(second, secondLength), mode, 0});
  return Answer(S().calls.back(), reply, replyLength, errorText);
}

int Convert(const char* text, int length, CodePage from, CodePage to, char** block, int* blockLength) {
  std::string out;
  // Returns 1 without a block when the test forces failure or the conversion fails. Otherwise it
  // hands out a block counted in ldbLiveBlocks, to be freed with FreeBuffer.
  if (S().conversionFails || !ConvertCodePage(std::string_view(text, length), from, to, out)) return 1;
  *block = Block(out, S().ldbLiveBlocks);
  *blockLength = static_cast<int>(out.size());
  return 0;
}

}  // namespace

FAKE_EXPORT FakeServicesState* FakeServicesControl() { return &S(); }

FAKE_EXPORT void* QLEntry(int ordinal) {
  // Tests list ordinals here to act as a library that lacks an entry; ordinal 10 and any number
  // outside 1 to 18 return null as well.
  if (S().missingOrdinals.count(ordinal)) return nullptr;
  switch (ordinal) {
    case 1: return reinterpret_cast<void*>(&InitCom);
    case 2: return reinterpret_cast<void*>(&Release);
    case 3: return reinterpret_cast<void*>(&CommString);
    case 4: return reinterpret_cast<void*>(&FreeBlock);
    case 5: return reinterpret_cast<void*>(&CommLogin);
    case 6: return reinterpret_cast<void*>(&CommCertLogin);
    case 7: return reinterpret_cast<void*>(&CommLogoff);
    case 8: return reinterpret_cast<void*>(&DownloadAttachFile);
    case 9: return reinterpret_cast<void*>(&UploadAttachFile);
    case 11: return reinterpret_cast<void*>(&GetFile);
    case 12: return reinterpret_cast<void*>(&DownloadProp);
    case 13: return reinterpret_cast<void*>(&CommCheckUser);
    case 14: return reinterpret_cast<void*>(&InitThreadGlobalData);
    case 15: return reinterpret_cast<void*>(&RequestExt);
    case 16: return reinterpret_cast<void*>(&GetComInfo);
    case 17: return reinterpret_cast<void*>(&TestCom);
    case 18: return reinterpret_cast<void*>(&CommCertLoginNew);
    default: return nullptr;
  }
}

// Resource library.
FAKE_EXPORT int Init(const char*, const char*) { return 0; }
FAKE_EXPORT int GetString(const char* text, int length, int charset, int kind, unsigned char flag, char** block,
                          int* blockLength) {
  // The key and flag are recorded before any check, so tests also see lookups that found nothing.
  std::string key(text, length);
  S().messageLookups.push_back(key);
  S().messageFlags.push_back(flag);
  // 2 means a kind other than a message or a charset other than the current one; 1 means no entry
  // for the key; 0 hands out the text.
  if (kind != QL_LDB_KIND_MESSAGE || charset != S().charset) return 2;
  auto it = S().messages.find(key);
  if (it == S().messages.end()) return 1;
  *block = Block(it->second, S().ldbLiveBlocks);
  *blockLength = static_cast<int>(it->second.size());
  return 0;
}
FAKE_EXPORT int GetVCLString(const char* formName, int, char** block, int* length) {
  // Whatever form is asked for, the answer is one line-form record setting the Caption of control
  // "lbl" plus formName to "words"; the int argument is ignored.
  std::string body = std::string("control=lbl") + formName + " ;property=Caption ;content=words\r\n";
  *block = Block(body, S().ldbLiveBlocks);
  *length = static_cast<int>(body.size());
  return 0;
}
FAKE_EXPORT int GetMappedString(const char* text, int length, int charset, char** block, int* blockLength) {
  auto it = S().mapped.find(std::string(text, length));
  // Texts are mapped only in the current charset; otherwise 1 is returned and no block is handed
  // out.
  if (it == S().mapped.end() || charset != S().charset) return 1;
  *block = Block(it->second, S().ldbLiveBlocks);
  *blockLength = static_cast<int>(it->second.size());
  return 0;
}
FAKE_EXPORT int GB2Big5(const char* text, int length, char** block, int* blockLength) {
  return Convert(text, length, CodePage::Gbk, CodePage::Big5, block, blockLength);
}
FAKE_EXPORT int Big52GB(const char* text, int length, char** block, int* blockLength) {
  return Convert(text, length, CodePage::Big5, CodePage::Gbk, block, blockLength);
}
// The definition and image look-ups all report 1 and hand out nothing.
FAKE_EXPORT int GetFieldDef(const char*, int, char**, int*) { return 1; }
FAKE_EXPORT int GetInterfaceDef(const char*, int, char**, int*) { return 1; }
FAKE_EXPORT int GetRequestDef(const char*, int, char**, int*) { return 1; }
FAKE_EXPORT int GetInterfaceFieldDef(const char*, int, char**, int*) { return 1; }
FAKE_EXPORT int GetRequestInterfaceDef(const char*, int, char**, int*) { return 1; }
FAKE_EXPORT int GetFieldTransformDef(const char*, int, char**, int*) { return 1; }
FAKE_EXPORT int GetImage(const char*, char**, int*) { return 1; }
FAKE_EXPORT int UpdateResourceDB(const char*) { return 0; }
FAKE_EXPORT int GetLanguageName(int, char**, int*) { return 1; }
// Changes the charset that every charset-dependent look-up compares against.
FAKE_EXPORT int SetCurrentLanguage(int charset) {
  S().charset = charset;
  return 0;
}
FAKE_EXPORT int GetSupportedLanguages(char**, int*) { return 1; }
FAKE_EXPORT int GetCurrentCharset(int* charset) {
  // With charsetFails set, returns 1 and leaves *charset untouched.
  if (S().charsetFails) return 1;
  *charset = S().charset;
  return 0;
}
FAKE_EXPORT void FreeBuffer(char* block) {
  if (block == nullptr) return;
  --S().ldbLiveBlocks;
  std::free(block);
}
FAKE_EXPORT int UnLoad() { return 0; }
FAKE_EXPORT int Thread_Exit() { return 0; }

// Common module.
FAKE_EXPORT int CallFunc(const char* request, int requestLength, void* replyContext, QLCommonPutReply putReply) {
  // Every request is recorded whole, by length. With no commonReply, putReply is never called; the
  // return is 0 either way, so only the reply context shows whether a reply came.
  S().commonRequests.emplace_back(request, requestLength);
  if (S().commonReply) putReply(replyContext, S().commonReply->data(), static_cast<int>(S().commonReply->size()));
  return 0;
}
