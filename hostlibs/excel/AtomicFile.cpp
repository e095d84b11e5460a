/*
 * Writes a file through a temporary sibling named after the target plus ".kvtmp-" and six random
 * characters. The constructor creates it with mkstemp and gives it mode 0666 less the umask. Write
 * truncates it, fills it and fsyncs it. Commit renames it over the target, and the destructor
 * unlinks it unless that rename succeeded.
 */
#include "hostlibs/excel/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TAtomicFile::TAtomicFile(std::string path) : path_(std::move(path)) {
  std::string pattern = path_ + ".kvtmp-XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
  // mkstemp makes the file private; give it the usual permissions.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  temp_ = std::move(pattern);
}

TAtomicFile::~TAtomicFile() {
  if (!committed_) ::unlink(temp_.c_str());
}

void TAtomicFile::Write(std::string_view bytes) {
  // Opening with "wb" truncates the temporary file, so each Write replaces what an earlier one
  // wrote rather than appending.
  std::FILE* f = std::fopen(temp_.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  bool ok = written == bytes.size() && std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  // Kept before fclose, which may set errno itself, so the message gives the reason of the failing
  // write, flush or fsync.
  int saved = errno;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(saved));
}

void TAtomicFile::Commit() {
  if (std::rename(temp_.c_str(), path_.c_str()) != 0)
    throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno));
  // Set only after rename succeeds; when rename throws, the destructor still removes the temporary
  // file and the old target stays as it was.
  committed_ = true;
}
