#include "platform/Library.h"

#include <dlfcn.h>

#include <utility>

void* LoadLibraryFile(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no library file named";
    return nullptr;
  }
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    error = text != nullptr ? text : "cannot load library " + path;
    // dlerror usually names the file, but not for every failure.
    if (error.find(path) == std::string::npos) error = path + ": " + error;
  }
  return handle;
}

void* GetProcAddressByName(void* handle, const char* name) {
  // A null handle must not reach dlsym: there it means "search the whole
  // process", which would hand out some other library's symbol.
  if (handle == nullptr || name == nullptr) return nullptr;
  return dlsym(handle, name);
}

void* GetProcAddressByOrdinal(void* handle, int ordinal) {
  void* entry = GetProcAddressByName(handle, kOrdinalEntryName);
  if (entry == nullptr) return nullptr;
  return reinterpret_cast<QLOrdinalEntry>(entry)(ordinal);
}

void FreeLibraryHandle(void* handle) {
  if (handle != nullptr) dlclose(handle);
}

QLLibrary& QLLibrary::operator=(QLLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.Release();
    error_ = std::move(other.error_);
  }
  return *this;
}

bool QLLibrary::Open(const std::string& path) {
  Close();
  error_.clear();
  handle_ = LoadLibraryFile(path, error_);
  return handle_ != nullptr;
}

void QLLibrary::Close() {
  FreeLibraryHandle(std::exchange(handle_, nullptr));
}

void* QLLibrary::Release() { return std::exchange(handle_, nullptr); }
