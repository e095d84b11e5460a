#pragma once

#include <memory>
#include <vector>

#include "platform/WindowModel.h"

class TCriticalSection;

// The module's application object: the host window its windows belong to
// (SetAppHandle) and the business windows CallFunc opened, which it owns
// until they close. Used on the host's window thread only.
class TModuleApplication {
 public:
  void* Handle() const { return handle_; }
  void SetHandle(void* handle) { handle_ = handle; }

  // Takes the window and shows it without waiting (non-modal).
  TWindowModel& OpenWindow(std::unique_ptr<TWindowModel> window);
  // Closes and frees a window this object owns; false for any other.
  bool CloseWindow(TWindowModel* window);
  // Frees every window (at unload).
  void CloseAllWindows();
  size_t WindowCount() const { return windows_.size(); }
  const std::vector<std::unique_ptr<TWindowModel>>& Windows() const { return windows_; }

 private:
  void* handle_ = nullptr;
  std::vector<std::unique_ptr<TWindowModel>> windows_;
};

TModuleApplication& ModuleApplication();

// The process-wide critical section, from library attach to detach; null
// outside that time. The payee look-up worker takes it with TryEnter so
// that only one worker runs at a time.
TCriticalSection* ModuleCriticalSection();
void CreateModuleCriticalSection();
void DeleteModuleCriticalSection();
