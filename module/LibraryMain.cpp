// Attach and detach of libKVPayment.so: what a Windows library does in its
// entry point on process attach and detach.
#include <cstdlib>

#include <atomic>

#include "module/ModuleEntry.h"
#include "module/ProcessExit.h"
#include "session/ModuleApplication.h"

namespace {

std::atomic<bool> g_processExiting{false};
std::atomic<bool> g_registeredAfterInit{false};

void MarkProcessExiting() { g_processExiting = true; }

__attribute__((constructor)) void AttachModule() {
  CreateModuleCriticalSection();
  // At process exit the static objects of this library (and of the window
  // system) are gone before the detach below runs; a handler registered
  // here runs before it when a host loaded the module with dlopen, and
  // tells detach to leave the rest to the system. At dlclose detach runs
  // first and releases all.
  std::atexit(MarkProcessExiting);
}

__attribute__((destructor)) void DetachModule() {
  DeleteModuleCriticalSection();
  if (g_processExiting) return;
  try {
    ModuleDetach();
  } catch (...) {
    // Detach always reports success.
  }
}

}  // namespace

void RegisterProcessExitMarker() {
  if (!g_registeredAfterInit.exchange(true)) std::atexit(MarkProcessExiting);
}

bool ProcessExiting() { return g_processExiting; }
