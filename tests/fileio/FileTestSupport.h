#pragma once

// Helpers of the file import and export tests: temporary folders, files as
// bytes, and a zip archive written entry by entry (for .xlsx files whose
// XML a test spells out).

#include <stdlib.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

namespace kvfile {

using TTempDir = kvtest::TTempDir;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zf == nullptr) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK ||
        zipWriteInFileInZip(zf, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
        zipCloseFileInZip(zf) != ZIP_OK)
      throw std::runtime_error("cannot write " + path);
  }
  zipClose(zf, nullptr);
}

// A private copy of the library at `path`, loaded from `folder`: a library
// with process-wide state (the layouts a file manager library was given,
// the tables of a system command library) starts afresh for each test.
inline std::string FreshCopy(const std::string& path, const std::string& folder) {
  static int counter = 0;
  std::string copy = folder + "/" + std::filesystem::path(path).stem().string() + "-" + std::to_string(++counter) + ".so";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

// The fixtures other tools made (scripts/make-fixtures).
inline std::string Fixture(const std::string& name) {
  const char* source = std::getenv("KV_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/fileio/fixtures/" + name;
}

}  // namespace kvfile
