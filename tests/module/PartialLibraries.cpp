// Service libraries that lack one entry, for the "missing entry" paths:
// built once per KV_PARTIAL_* choice. No entry is ever called except the
// crypto library's Init, which succeeds.
#include <cstdint>

namespace {

bool Init(const char*, char*) { return true; }
void Unused() {}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* QLEntry(int ordinal) {
#if defined(KV_PARTIAL_SYSC)
  // The system command library without its last ordinal.
  if (ordinal >= 1 && ordinal <= 21) return reinterpret_cast<void*>(&Unused);
#elif defined(KV_PARTIAL_CRYPT)
  // The crypto library with entries 1 to 4 but without 29.
  if (ordinal == 1) return reinterpret_cast<void*>(&Init);
  if (ordinal >= 2 && ordinal <= 4) return reinterpret_cast<void*>(&Unused);
#endif
  return nullptr;
}
