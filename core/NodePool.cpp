#include "core/NodePool.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kMaxPooled = 256;
constexpr std::size_t kClasses = kMaxPooled / kAlign;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeNode {
  FreeNode* next;
};

std::mutex& ChunkMutex() {
  static std::mutex m;
  return m;
}

std::vector<void*>& Chunks() {
  static std::vector<void*>* chunks = new std::vector<void*>;  // kept for the process's life
  return *chunks;
}

void* NewChunk() {
  void* chunk = std::malloc(kChunkBytes);
  if (chunk == nullptr) throw std::bad_alloc();
  std::lock_guard<std::mutex> lock(ChunkMutex());
  Chunks().push_back(chunk);
  return chunk;
}

// Freed nodes are kept as an array of addresses per size class rather than
// linked through the nodes themselves: taking one then reads the array,
// which stays in the cache, and not the freed node, which after a large
// packet has long left it (that miss was a quarter of reading a file).
// Should the array not grow, nodes are linked through themselves instead.
struct FreeStack {
  void** slots = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;
  // Set when the thread's pool goes: records kept in static objects are
  // freed after that, and their nodes then take the linked list.
  bool closed = false;

  bool Push(void* p) {
    if (closed) return false;
    if (size == capacity) {
      std::size_t grown = capacity == 0 ? 1024 : capacity * 2;
      void* bigger = std::realloc(slots, grown * sizeof(void*));
      if (bigger == nullptr) return false;
      slots = static_cast<void**>(bigger);
      capacity = grown;
    }
    slots[size++] = p;
    return true;
  }
};

struct ThreadPool {
  FreeStack stack[kClasses];
  FreeNode* free[kClasses] = {};
  char* cursor[kClasses] = {};
  char* limit[kClasses] = {};
  // The arrays go with the thread; the nodes on them stay in their chunks.
  ~ThreadPool() {
    for (FreeStack& s : stack) {
      std::free(s.slots);
      s.slots = nullptr;
      s.size = s.capacity = 0;
      s.closed = true;
    }
  }
};

thread_local ThreadPool pool;

std::size_t ClassOf(std::size_t size) { return (size + kAlign - 1) / kAlign - 1; }

// Under AddressSanitizer every node goes to the heap, so a use after free of
// a record's field is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

}  // namespace

void* NodePoolAllocate(std::size_t size) {
  if (!kPooling || size > kMaxPooled) return ::operator new(size);
  std::size_t c = ClassOf(size);
  FreeStack& stack = pool.stack[c];
  if (stack.size > 0) return stack.slots[--stack.size];
  if (FreeNode* n = pool.free[c]) {
    pool.free[c] = n->next;
    return n;
  }
  std::size_t bytes = (c + 1) * kAlign;
  if (pool.cursor[c] == nullptr || pool.cursor[c] + bytes > pool.limit[c]) {
    pool.cursor[c] = static_cast<char*>(NewChunk());
    pool.limit[c] = pool.cursor[c] + kChunkBytes;
  }
  void* p = pool.cursor[c];
  pool.cursor[c] += bytes;
  return p;
}

void NodePoolFree(void* p, std::size_t size) {
  if (!kPooling || size > kMaxPooled) {
    ::operator delete(p);
    return;
  }
  std::size_t c = ClassOf(size);
  if (pool.stack[c].Push(p)) return;
  auto* n = static_cast<FreeNode*>(p);
  n->next = pool.free[c];
  pool.free[c] = n;
}
