/*
 * Tests the dlopen-based loader functions and the owning QLLibrary wrapper against two small test
 * libraries whose paths come from build-time macros: one answers by ordinal, one by exported name.
 * Each test ends by freeing what it loaded, and IsLoaded then checks whether the file is still
 * mapped. That check shows that every load was matched by exactly one free. It also matters to the
 * next test, because the named library's counter must start from zero again.
 */
#include "platform/Library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using IntFunction = int (*)(int);
using CounterFunction = int (*)();

const std::string kOrdinalLibrary = KV_TEST_ORDINAL_LIBRARY;
const std::string kNamedLibrary = KV_TEST_NAMED_LIBRARY;

// Whether the file is still mapped into the process.
bool IsLoaded(const std::string& path) {
  // RTLD_NOLOAD returns a handle only if the file is already resident, without mapping it. The
  // returned handle still adds a reference, so the dlclose below keeps the count unchanged.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

}  // namespace

TEST(Library, ResolvesEntriesByOrdinal) {
  std::string error;
  void* handle = LoadLibraryFile(kOrdinalLibrary, error);
  ASSERT_NE(handle, nullptr) << error;
  auto twice = reinterpret_cast<IntFunction>(GetProcAddressByOrdinal(handle, 1));
  auto negate = reinterpret_cast<IntFunction>(GetProcAddressByOrdinal(handle, 2));
  ASSERT_NE(twice, nullptr);
  ASSERT_NE(negate, nullptr);
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(negate(5), -5);
  // These cover zero, the first ordinal above the two defined ones, a negative value and one far
  // out of range.
  for (int unknown : {0, 3, -1, 1000}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(GetProcAddressByOrdinal(handle, unknown), nullptr);
  }
  // The ordinal library has no named entries besides QLEntry.
  EXPECT_EQ(GetProcAddressByName(handle, "InitPrint"), nullptr);
  FreeLibraryHandle(handle);
  // A single FreeLibraryHandle must unmap the file, so LoadLibraryFile held exactly one reference.
  EXPECT_FALSE(IsLoaded(kOrdinalLibrary));
}

TEST(Library, ResolvesEntriesByName) {
  std::string error;
  void* handle = LoadLibraryFile(kNamedLibrary, error);
  ASSERT_NE(handle, nullptr) << error;
  auto init = reinterpret_cast<CounterFunction>(GetProcAddressByName(handle, "InitPrint"));
  auto freeBuffer = reinterpret_cast<IntFunction>(GetProcAddressByName(handle, "FreePrtBuffer"));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(freeBuffer, nullptr);
  // The result is 1 only if the previous test's free really unloaded the library and reset its
  // counter.
  EXPECT_EQ(init(), 1);
  EXPECT_EQ(freeBuffer(1), 101);
  EXPECT_EQ(GetProcAddressByName(handle, "Preview"), nullptr);
  // A null name must give null rather than reach dlsym.
  EXPECT_EQ(GetProcAddressByName(handle, nullptr), nullptr);
  // A library without QLEntry answers no ordinal.
  EXPECT_EQ(GetProcAddressByOrdinal(handle, 1), nullptr);
  FreeLibraryHandle(handle);
}

TEST(Library, NullHandleFindsNothingInTheProcess) {
  // dlsym(nullptr, ...) would search the whole process; the stand-in must
  // behave like GetProcAddress on a null module instead.
  EXPECT_EQ(GetProcAddressByName(nullptr, "malloc"), nullptr);
  EXPECT_EQ(GetProcAddressByOrdinal(nullptr, 1), nullptr);
  // Freeing a null handle must do nothing; the test passes as long as this returns.
  FreeLibraryHandle(nullptr);
}

TEST(Library, ReportsWhyALoadFailed) {
  struct Row {
    const char* label;
    std::string path;
  };
  const Row rows[] = {
      {"missing file", "/nonexistent/libNothing.so"},
      {"not a library", std::string(KV_TEST_SOURCE_DIR) + "/CMakeLists.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string error;
    EXPECT_EQ(LoadLibraryFile(row.path, error), nullptr);
    // Both the free function and QLLibrary must name the failing path in their message, for a
    // missing file and for a non-library file alike.
    EXPECT_NE(error.find(row.path), std::string::npos) << error;

    QLLibrary library;
    EXPECT_FALSE(library.Open(row.path));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_NE(library.Error().find(row.path), std::string::npos) << library.Error();
  }
  std::string error;
  // An empty path must fail with a message rather than yield a handle.
  EXPECT_EQ(LoadLibraryFile("", error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(Library, OwnerFreesOnceAndMovesOwnership) {
  {
    QLLibrary library;
    ASSERT_TRUE(library.Open(kNamedLibrary)) << library.Error();
    EXPECT_TRUE(library.Error().empty());
    EXPECT_NE(library.ProcByName("InitPrint"), nullptr);

    // Moving transfers the handle and leaves the source closed with a null handle, so only one
    // owner frees it.
    QLLibrary moved(std::move(library));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_EQ(library.Handle(), nullptr);
    ASSERT_TRUE(moved.IsOpen());

    QLLibrary assigned;
    ASSERT_TRUE(assigned.Open(kOrdinalLibrary));
    assigned = std::move(moved);  // frees the ordinal library
    EXPECT_FALSE(IsLoaded(kOrdinalLibrary));
    EXPECT_NE(assigned.ProcByName("FreePrtBuffer"), nullptr);
    EXPECT_TRUE(IsLoaded(kNamedLibrary));
  }
  // Freed exactly once: no longer mapped, and a fresh load starts afresh.
  EXPECT_FALSE(IsLoaded(kNamedLibrary));
  QLLibrary again;
  ASSERT_TRUE(again.Open(kNamedLibrary));
  // A counter of 1 proves the scope's end unmapped the file and this is a fresh load.
  EXPECT_EQ(reinterpret_cast<CounterFunction>(again.ProcByName("InitPrint"))(), 1);
}

TEST(Library, EveryLoadNeedsItsFree) {
  QLLibrary first;
  QLLibrary second;
  ASSERT_TRUE(first.Open(kOrdinalLibrary));
  ASSERT_TRUE(second.Open(kOrdinalLibrary));
  // dlopen reference-counts, so two opens share one handle, and closing one of them leaves the
  // file mapped.
  EXPECT_EQ(first.Handle(), second.Handle());
  first.Close();
  EXPECT_TRUE(IsLoaded(kOrdinalLibrary));
  EXPECT_NE(second.ProcByOrdinal(1), nullptr);
  // Release hands back the raw handle without freeing it, and the adopting constructor takes over
  // that last reference.
  void* raw = second.Release();
  EXPECT_FALSE(second.IsOpen());
  EXPECT_TRUE(IsLoaded(kOrdinalLibrary));
  QLLibrary adopted(raw);
  adopted.Close();
  EXPECT_FALSE(IsLoaded(kOrdinalLibrary));
}
