#pragma once

#include <cstddef>
#include <memory>
#include <new>

// Allocator for the nodes of records. A packet of thousands of records holds
// hundreds of thousands of equally sized nodes; taking them from per-thread
// free lists carved out of large chunks makes building and freeing a packet
// several times cheaper than one heap call per node. Chunks are kept for the
// life of the process (their list is global, so nothing is ever unreachable);
// a node freed on another thread simply joins that thread's list.
void* NodePoolAllocate(std::size_t size);
void NodePoolFree(void* p, std::size_t size);

template <typename T>
struct QLNodeAllocator {
  using value_type = T;
  QLNodeAllocator() noexcept = default;
  template <typename U>
  QLNodeAllocator(const QLNodeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n == 1) return static_cast<T*>(NodePoolAllocate(sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n == 1)
      NodePoolFree(p, sizeof(T));
    else
      std::allocator<T>().deallocate(p, n);
  }
  template <typename U>
  bool operator==(const QLNodeAllocator<U>&) const noexcept {
    return true;
  }
};
