// Attach and detach of libKVPayment.so: what a Windows library does in its
// entry point on process attach and detach.
#include <cstdlib>

#include <atomic>

#include "module/ModuleEntry.h"
#include "module/ProcessExit.h"
#include "payment/QryRevThread.h"
#include "session/ModuleApplication.h"

namespace {

// How long an unload waits for the payee look-up workers still running.
constexpr int kWorkerGraceMs = 2000;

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
  // At process exit a payee look-up worker may still hold the critical
  // section: the system takes it with the rest.
  if (g_processExiting) return;
  try {
    // The workers use the window system, the communication object and the
    // critical section that go below: the windows close first (a worker
    // stops before its next step once its window is gone), and the workers
    // are waited for before anything else is released.
    ModuleApplication().SetHandle(nullptr);
    ModuleApplication().CloseAllWindows();
    QryRevThread::WaitUntilIdle(kWorkerGraceMs);
    ModuleDetach();
  } catch (...) {
    // Detach always reports success.
  }
  DeleteModuleCriticalSection();
}

}  // namespace

void RegisterProcessExitMarker() {
  if (!g_registeredAfterInit.exchange(true)) std::atexit(MarkProcessExiting);
}

bool ProcessExiting() { return g_processExiting; }
