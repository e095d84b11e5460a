// A service library resolved by name, loaded by LibraryTest. It keeps a
// counter so the test can tell one load from a fresh one.

namespace {

int counter = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitPrint() { return ++counter; }
extern "C" __attribute__((visibility("default"))) int FreePrtBuffer(int value) { return value + 100; }
