#include "session/ModuleApplication.h"

#include <algorithm>

#include "core/NeverDestroyed.h"
#include "platform/CriticalSection.h"
#include "platform/WindowSystem.h"

TWindowModel& TModuleApplication::OpenWindow(std::unique_ptr<TWindowModel> window) {
  windows_.push_back(std::move(window));
  TWindowModel& opened = *windows_.back();
  opened.Open();
  return opened;
}

bool TModuleApplication::CloseWindow(TWindowModel* window) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const auto& owned) { return owned.get() == window; });
  if (it == windows_.end()) return false;
  std::unique_ptr<TWindowModel> closing = std::move(*it);
  windows_.erase(it);
  WindowSystem().CloseWindow(*closing);
  return true;
}

void TModuleApplication::CloseAllWindows() {
  while (!windows_.empty()) CloseWindow(windows_.back().get());
  // The module may be unloaded next: the list keeps no storage of its own.
  windows_.shrink_to_fit();
}

// Never destroyed by the static destructors: the unload path frees what it
// holds in its own order, and at process exit the system takes the rest.
TModuleApplication& ModuleApplication() {
  static TNeverDestroyed<TModuleApplication> application;
  return *application;
}

namespace {

TCriticalSection* g_criticalSection = nullptr;

}  // namespace

TCriticalSection* ModuleCriticalSection() { return g_criticalSection; }

void CreateModuleCriticalSection() {
  if (g_criticalSection == nullptr) g_criticalSection = new TCriticalSection;
}

void DeleteModuleCriticalSection() {
  delete g_criticalSection;
  g_criticalSection = nullptr;
}
