#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// What the targets share: the input as text, a first byte that picks a
// variant, a file to hand to readers that only take a path, and the abort
// that reports a broken property as a crash.

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// Takes the first byte off `text` (0 for an empty text).
inline uint8_t TakeSelector(std::string_view& text) {
  if (text.empty()) return 0;
  uint8_t selector = static_cast<uint8_t>(text.front());
  text.remove_prefix(1);
  return selector;
}

[[noreturn]] inline void PropertyBroken(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// One file per process, rewritten for every input, under the temporary
// folder; removed at exit.
class TScratchFile {
 public:
  explicit TScratchFile(const std::string& suffix) {
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    path_ = (dir / ("kvfuzz-" + std::to_string(::getpid()) + suffix)).string();
  }
  ~TScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::string& Write(std::string_view bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path_;
  }

 private:
  std::string path_;
};
