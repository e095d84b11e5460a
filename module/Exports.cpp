// The C boundary of libKVPayment.so. No C++ exception crosses it: a host
// written in C could not catch one, and for it an escaping exception ends
// the process. Failures are reported as the header describes.
#include <exception>

#include "contracts/KVPayment.h"
#include "contracts/SysCmdContract.h"
#include "core/TException.h"
#include "module/ModuleEntry.h"
#include "module/ModuleObjects.h"
#include "module/ProcessExit.h"
#include "platform/Library.h"
#include "session/HostWindow.h"
#include "session/Session.h"

namespace {

// The text of the exception being handled.
QLString CurrentFailure() {
  try {
    throw;
  } catch (const TException& e) {
    return e.Message;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

// Directly through the library's own entry, since a failed initialisation
// leaves no wrapper; a library without that entry cannot be told.
void ReportToLibrary(void* sysCmdHandle, const char* key, const QLString& text) {
  auto setValue = reinterpret_cast<QLSysCmdSetValue>(GetProcAddressByOrdinal(sysCmdHandle, kSysCmdSetValue));
  if (setValue == nullptr) return;
  char err[QL_ERROR_TEXT_SIZE] = {};
  setValue(key, text.data(), text.Length(), err);
}

}  // namespace

extern "C" {

KV_EXPORT void QL_STDCALL GetConfig(char** text) { ModuleGetConfig(text); }

KV_EXPORT int QL_STDCALL FreeBuffer(char* text) { return ModuleFreeBuffer(text); }

KV_EXPORT int QL_STDCALL InitModule(void* sysCmdHandle) {
  try {
    ModuleInitModule(sysCmdHandle);
    RegisterProcessExitMarker();
    auto deleteValue =
        reinterpret_cast<QLSysCmdDeleteValue>(GetProcAddressByOrdinal(sysCmdHandle, kSysCmdDeleteValue));
    char err[QL_ERROR_TEXT_SIZE] = {};
    if (deleteValue != nullptr) deleteValue(kInitErrorKey, err);
    return 0;
  } catch (...) {
    ReportToLibrary(sysCmdHandle, kInitErrorKey, CurrentFailure());
    return -1;
  }
}

KV_EXPORT void QL_STDCALL SetAppHandle(void* hwnd) { ModuleSetAppHandle(hwnd); }

KV_EXPORT void QL_STDCALL CallFunc(const char* text, uint32_t) {
  try {
    ModuleCallFunc(text);
  } catch (...) {
    QLString failure = CurrentFailure();
    try {
      SetSessionValue(kLastErrorKey, failure);
      SendHostText(kMsgHostText, 0, failure);
    } catch (...) {
      // Nothing more can be told; the host keeps running.
    }
  }
}

}  // extern "C"
