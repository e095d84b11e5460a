#pragma once

#include <cstdint>

#include "core/Export.h"

// The communication library's entries, reached by ordinal through the
// library's QLEntry (platform/Library.h). Both sides of the contract include
// this header: the module's TQLCom and the reference library under
// hostlibs/comm.
//
// Conventions shared by every entry:
// - texts are zero-terminated byte strings (GBK);
// - `errorText` is a 256-byte buffer the caller zero-fills; on failure the
//   library writes a zero-terminated message into it (at most 255 bytes);
// - a reply block returned through `reply`/`replyLength` was allocated by the
//   library and is handed back through ordinal 4 once the caller copied it;
// - a flag result is true on success.

inline constexpr int kQLComErrorTextSize = 256;
inline constexpr int kQLComAttachNumberSize = 256;
inline constexpr int kQLComInfoSize = 1024;

// The exchange mode every request of the module passes.
inline constexpr int kQLComExchangeMode = 6;

enum QLComOrdinal : int {
  kQLComInitCom = 1,
  kQLComRelease = 2,
  kQLComCommString = 3,
  kQLComFreeBlock = 4,
  kQLComCommLogin = 5,
  kQLComCommCertLogin = 6,
  kQLComCommLogoff = 7,
  kQLComDownloadAttachFile = 8,
  kQLComUploadAttachFile = 9,
  // 10 is not used.
  kQLComGetFile = 11,
  kQLComDownloadProp = 12,
  kQLComCommCheckUser = 13,
  kQLComInitThreadGlobalData = 14,
  kQLComRequestExt = 15,
  kQLComGetComInfo = 16,
  kQLComTestCom = 17,
  kQLComCommCertLoginNew = 18,
};

extern "C" {
// 1
typedef bool(QL_STDCALL* QLComInitComFn)(void* handle, bool flag, const char* text, char* errorText);
// 2
typedef int(QL_STDCALL* QLComReleaseFn)();
// 3, 5, 6, 7
typedef bool(QL_STDCALL* QLComExchangeFn)(const char* transactionCode, const char* request, int mode,
                                           char** reply, int* replyLength, char* errorText);
// 4
typedef void(QL_STDCALL* QLComFreeBlockFn)(void* block);
// 8
typedef bool(QL_STDCALL* QLComDownloadAttachFileFn)(const char* attachNumber, char** content,
                                                     int* contentLength, char** second, int* secondLength,
                                                     char* errorText);
// 9
typedef bool(QL_STDCALL* QLComUploadAttachFileFn)(const char* fileName, const char* content,
                                                   int contentLength, char* attachNumber, char* errorText);
// 11
typedef bool(QL_STDCALL* QLComGetFileFn)(const char* fileName, char** content, int* contentLength,
                                          int reserved, char* errorText);
// 12
typedef bool(QL_STDCALL* QLComDownloadPropFn)(char* errorText);
// 13
typedef bool(QL_STDCALL* QLComCommCheckUserFn)(const char* firstText, const char* secondText,
                                                int secondLength, const char* transactionCode,
                                                const char* request, int mode, char** reply,
                                                int* replyLength, char* errorText);
// 14
typedef bool(QL_STDCALL* QLComInitThreadGlobalDataFn)(uint32_t value, char* errorText);
// 15. With `flag` false: a free-form request (text1 the method, text2 the
// path, text6 the body). With `flag` true and `value`
// kQLComExtNextRequestId: text1 is the request id of the calling thread's
// next submission (ordinal 3), so that a submission whose outcome stayed
// unknown goes again under its first id and the server answers it with
// the first outcome; an empty text1 forgets it. Returns 0, or -1 for an id
// that is not 8 to 64 letters, digits or "-".
inline constexpr int kQLComExtNextRequestId = 1;
typedef int(QL_STDCALL* QLComRequestExtFn)(bool flag, int value, const char* text1, const char* text2,
                                            const char* text3, const char* text4, const char* text5,
                                            const char* text6, int text6Length, char** reply,
                                            int* replyLength);
// 16
typedef int(QL_STDCALL* QLComGetComInfoFn)(char* buffer);
// 17
typedef bool(QL_STDCALL* QLComTestComFn)(const char* text, int length, char* errorText);
// 18
typedef bool(QL_STDCALL* QLComCommCertLoginNewFn)(const char* transactionCode, const char* request, int mode,
                                                   const char* firstText, const char* secondText,
                                                   int secondLength, char** reply, int* replyLength,
                                                   char* errorText);
}
