/*
 * Looks up library handles through the system command wrapper. For keys containing "Application.",
 * it asks the host to load the library and then polls for the handle. The wait between polls is a
 * replaceable function kept behind a mutex, and when none is set the calling thread sleeps.
 */
#include "session/LibraryHandles.h"

#include <time.h>

#include <mutex>
#include <utility>

#include "session/HostWindow.h"
#include "session/ModuleGlobals.h"
#include "session/SysCmdWrapper.h"

namespace {

constexpr std::string_view kApplicationPrefix = "Application.";

std::mutex& WaitMutex() {
  static std::mutex mutex;
  return mutex;
}

TLibraryLoadWait& CurrentWait() {
  static TLibraryLoadWait wait;
  return wait;
}

// The wait is copied under the lock and called after the lock is released, so a slow or re-entrant
// wait never holds the mutex. An interrupted nanosleep resumes with the time left.
void Wait(int milliseconds) {
  TLibraryLoadWait wait;
  {
    std::lock_guard<std::mutex> lock(WaitMutex());
    wait = CurrentWait();
  }
  if (wait)
    wait(milliseconds);
  else {
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
  }
}

}  // namespace

TLibraryLoadWait SetLibraryLoadWait(TLibraryLoadWait wait) {
  std::lock_guard<std::mutex> lock(WaitMutex());
  return std::exchange(CurrentWait(), std::move(wait));
}

void* GetLibraryHandle(const QLString& key) {
  TSysCmdWrapper* sysCmd = Globals().SysCmd;
  if (sysCmd == nullptr) return nullptr;
  void* handle = sysCmd->GetHandle(key);
  if (handle != nullptr) return handle;

  size_t at = key.find(kApplicationPrefix);
  if (at == QLString::npos) return nullptr;
  QLString libraryName = key.substr(at + kApplicationPrefix.size());
  SendHostText(kMsgLoadLibrary, 0, libraryName);

  Wait(kLibraryLoadWaitMs);
  handle = sysCmd->GetHandle(key);
  for (int retry = 0; handle == nullptr && retry < kLibraryLoadRetries; ++retry) {
    Wait(kLibraryLoadWaitMs);
    handle = sysCmd->GetHandle(key);
  }
  return handle;
}
