#pragma once

#include <string>
#include <utility>

// Loading a service library and finding its entries, the stand-in for
// LoadLibrary / GetProcAddress / FreeLibrary on dlopen.
//
// A library is reached either by ordinal or by name. Ordinal-resolved
// libraries export one C function
//     extern "C" void* QLEntry(int ordinal);
// that answers the entry for an ordinal (nullptr for an unknown one);
// name-resolved libraries export their entries under their own names.
// Handles are plain pointers because hosts pass them around as numbers.

// The name of the function every ordinal-resolved library exports.
inline constexpr const char* kOrdinalEntryName = "QLEntry";
using QLOrdinalEntry = void* (*)(int ordinal);

// Loads the library at `path` (resolving all its symbols now, keeping them
// local to it). On failure returns nullptr and puts the loader's text,
// which names the path, into `error`. Loading the same file twice gives the
// same handle and must be matched by two frees.
void* LoadLibraryFile(const std::string& path, std::string& error);

// The entry for `ordinal`, asked of the library's QLEntry; nullptr when the
// handle is null, the library has no QLEntry or it does not know the ordinal.
void* GetProcAddressByOrdinal(void* handle, int ordinal);

// The exported symbol `name`; nullptr when the handle or name is null or the
// library does not export it. Only the library itself (and what it links
// to) is searched, never the whole process.
void* GetProcAddressByName(void* handle, const char* name);

// Releases one load of the library; a null handle is ignored.
void FreeLibraryHandle(void* handle);

// Owns one load of a library: freed when the object goes or is reopened.
class QLLibrary {
 public:
  QLLibrary() = default;
  // Takes over a handle from LoadLibraryFile.
  explicit QLLibrary(void* handle) : handle_(handle) {}
  ~QLLibrary() { Close(); }

  QLLibrary(const QLLibrary&) = delete;
  QLLibrary& operator=(const QLLibrary&) = delete;
  QLLibrary(QLLibrary&& other) noexcept : handle_(other.Release()), error_(std::move(other.error_)) {}
  QLLibrary& operator=(QLLibrary&& other) noexcept;

  // Loads `path`, first freeing a library held before. False with Error()
  // set on failure; the object then holds nothing.
  bool Open(const std::string& path);
  void Close();
  // Gives up ownership without freeing.
  void* Release();

  bool IsOpen() const { return handle_ != nullptr; }
  void* Handle() const { return handle_; }
  // The reason the last Open failed; empty after a successful one.
  const std::string& Error() const { return error_; }

  void* ProcByOrdinal(int ordinal) const { return GetProcAddressByOrdinal(handle_, ordinal); }
  void* ProcByName(const char* name) const { return GetProcAddressByName(handle_, name); }

 private:
  void* handle_ = nullptr;
  std::string error_;
};
