/*
 * Creates a uniquely named folder with mkdtemp and, on destruction, removes it with its contents
 * unless Keep was called.
 */
#include "host/TempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

TTempFolder::TTempFolder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, zero-terminated copy of
  // the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
  path_ = name.data();
}

TTempFolder::~TTempFolder() {
  if (keep_) return;
  std::error_code ignored;
  // Removal errors go into `ignored`, so a destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}
