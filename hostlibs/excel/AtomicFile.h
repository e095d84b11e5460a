#pragma once

#include <string>
#include <string_view>

// A file written under a temporary name beside its final one and renamed
// over it only when complete, so a failed write never leaves a half file
// nor destroys the file that was there.
class TAtomicFile {
 public:
  // Creates the temporary file; throws std::runtime_error when the folder
  // cannot take it.
  explicit TAtomicFile(std::string path);
  // Removes the temporary file unless Commit ran.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Where to write.
  const std::string& TempPath() const { return temp_; }
  // Replaces the temporary file's content.
  void Write(std::string_view bytes);
  // Moves the temporary file to the final name.
  void Commit();

 private:
  std::string path_;
  std::string temp_;
  bool committed_ = false;
};
