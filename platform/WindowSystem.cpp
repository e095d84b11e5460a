/*
 * Keeps the process's current window system in a function-local static that owns it and publishes
 * it through an atomic pointer, creating a headless system on first use. Model destructors read
 * that pointer without the lock, so they can report their destruction without ever creating a
 * system. Message box flags are also mapped here to their buttons and default answer.
 */
#include "platform/WindowSystem.h"

#include <atomic>
#include <mutex>

#include "platform/HeadlessWindowSystem.h"

namespace {

// Owns the current window system. The raw pointer is read without the
// lock by model destructors, which must never create a system.
struct TCurrentSystem {
  std::mutex Mutex;
  std::unique_ptr<TWindowSystem> Owner;
  std::atomic<TWindowSystem*> Pointer{nullptr};

  ~TCurrentSystem() {
    // Clearing the pointer before destroying the system means models destroyed during shutdown
    // find no system to call.
    Pointer = nullptr;
    Owner.reset();
  }
};

TCurrentSystem& Current() {
  static TCurrentSystem current;
  return current;
}

}  // namespace

std::vector<int> MessageBoxButtons(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int MessageBoxDefaultAnswer(unsigned flags) {
  std::vector<int> buttons = MessageBoxButtons(flags);
  // MB_DEFBUTTON2 (0x100) gives index 1 and MB_DEFBUTTON3 index 2; an index past the box's buttons
  // falls back to the first, so MB_OK | MB_DEFBUTTON3 answers IDOK.
  size_t index = (flags & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

TWindowModel::~TWindowModel() {
  if (TWindowSystem* system = Current().Pointer.load()) system->WindowDestroyed(*this);
}

void TWindowModel::Open() { WindowSystem().ShowWindow(*this, false); }

TWindowSystem& WindowSystem() {
  TCurrentSystem& current = Current();
  if (TWindowSystem* system = current.Pointer.load()) return *system;
  std::lock_guard<std::mutex> lock(current.Mutex);
  if (!current.Owner) {
    current.Owner = std::make_unique<THeadlessWindowSystem>();
    current.Pointer = current.Owner.get();
  }
  return *current.Owner;
}

std::unique_ptr<TWindowSystem> SetWindowSystem(std::unique_ptr<TWindowSystem> system) {
  TCurrentSystem& current = Current();
  std::lock_guard<std::mutex> lock(current.Mutex);
  std::unique_ptr<TWindowSystem> previous = std::move(current.Owner);
  current.Owner = std::move(system);
  current.Pointer = current.Owner.get();
  return previous;
}
