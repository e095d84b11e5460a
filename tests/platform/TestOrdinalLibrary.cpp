// A service library resolved by ordinal, loaded by LibraryTest.

namespace {

int Twice(int value) { return value * 2; }
int Negate(int value) { return -value; }

}  // namespace

extern "C" __attribute__((visibility("default"))) void* QLEntry(int ordinal) {
  switch (ordinal) {
    case 1: return reinterpret_cast<void*>(&Twice);
    case 2: return reinterpret_cast<void*>(&Negate);
    default: return nullptr;
  }
}
