#pragma once

#include <filesystem>
#include <string>

// A folder of its own under the system's temporary folder ($TMPDIR, else
// /tmp), readable by the owner only, removed with everything in it when
// the object goes (unless Keep() was called).
class TTempFolder {
 public:
  // `prefix` starts the folder's name; std::runtime_error when none can be made.
  explicit TTempFolder(const std::string& prefix);
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};
