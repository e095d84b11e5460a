#pragma once

#include <new>
#include <utility>

// A process-wide object that no static destructor ever runs: a worker or a
// window freed at process exit may still reach it after the static objects
// are gone. It lives in the static storage of the library that holds it,
// not on the heap, so that unloading that library (dlclose) leaves no block
// behind, as long as the object itself holds nothing on the heap by then.
//
//   TWorkers& Workers() {
//     static TNeverDestroyed<TWorkers> workers;
//     return *workers;
//   }
template <typename T>
class TNeverDestroyed {
 public:
  template <typename... Args>
  explicit TNeverDestroyed(Args&&... args) {
    ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
  }
  TNeverDestroyed(const TNeverDestroyed&) = delete;
  TNeverDestroyed& operator=(const TNeverDestroyed&) = delete;

  T& operator*() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  T* operator->() { return &**this; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};
