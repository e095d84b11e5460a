/*
 * Wraps file, directory and registry operations in boolean results. Reads and writes go through
 * stdio, existence and size checks through stat, and directory work through std::filesystem.
 * ReplaceFileContent writes a temporary file beside the target and renames it over the target.
 */
#include "fileio/FileFunctions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Registry.h"

bool WriteToFile(const QLString& fileName, const QLString& content, const QLString& mode) {
  std::FILE* f = std::fopen(fileName.c_str(), mode.c_str());
  if (f == nullptr) return false;
  size_t written = content.empty() ? 0 : std::fwrite(content.data(), 1, content.size(), f);
  bool ok = written == content.size();
  // fclose runs even after a short write, and a failed close also makes the result false.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool ReadFromFile(const QLString& fileName, QLString& content, const QLString& mode) {
  std::FILE* f = std::fopen(fileName.c_str(), mode.c_str());
  if (f == nullptr) return false;
  struct stat st {};
  // Only regular files are read, and the size taken here becomes the buffer size.
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  QLString data;
  data.resize(static_cast<size_t>(st.st_size));
  size_t read = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), f);
  // A text mode may read fewer bytes than the file holds only where line
  // ends are translated, which this system does not do.
  bool whole = read == data.size() && std::fgetc(f) == EOF && !std::ferror(f);
  std::fclose(f);
  // A file that grew or shrank after fstat fails the exact-count or end-of-file test, so false is
  // returned and content stays untouched.
  if (!whole) return false;
  content = std::move(data);
  return true;
}

bool IsFileExist(const QLString& fileName) {
  struct stat st {};
  return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

QLString GetCurrentDir() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  if (ec) return QLString();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool DeleteDir(const QLString& path, bool withFiles) {
  std::error_code ec;
  std::filesystem::path p(path.c_str());
  // symlink_status does not follow links, so a link to a folder is refused rather than removed
  // through.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(p, ec))) return false;
  if (withFiles)
    std::filesystem::remove_all(p, ec);
  else
    std::filesystem::remove(p, ec);
  // Success means the path no longer exists afterwards; errors from the removal are seen only
  // through this test.
  return !std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

QLString GetLastErrMsg(const QLString& prefix) {
  // errno is saved before the string building below can change it.
  int code = errno;
  return prefix + "：" + std::strerror(code);
}

bool ReadReg(const QLString& rootKey, const QLString& subKey, QLProperty& record) {
  QLProperty values;
  if (!ReadRegKey(rootKey + "\\" + subKey, values)) return false;
  // Values are merged into record: keys already in record that the registry lacks are kept, and
  // keys with the same name are overwritten.
  for (auto& [name, value] : values) record[name] = value;
  return true;
}

bool WriteReg(const QLString& rootKey, const QLString& subKey, const QLProperty& record) {
  return WriteRegKey(rootKey + "\\" + subKey, record);
}

bool ReplaceFileContent(const QLString& fileName, const QLString& content, QLString& error) {
  // The temporary name sits in the target's folder, so the final rename stays within one
  // directory.
  std::string temp = fileName + ".kvtmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // umask can only be read by setting it, so it is set and restored at once. The file then gets
  // the rights a plain create would give instead of mkstemp's owner-only mode.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    // Interrupted writes are retried. A zero or failed write ends the loop and leaves done short
    // of the size.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // fsync runs before the rename, so the content is on disk before the name is switched to it.
  bool ok = done == content.size() && ::fsync(fd) == 0;
  // errno is kept before close can overwrite it, so the message below reports the first failure.
  int saved = errno;
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temp.c_str(), fileName.c_str()) == 0) return true;
  if (ok) saved = errno;
  ::unlink(temp.c_str());
  error = std::strerror(saved);
  return false;
}
