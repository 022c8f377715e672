#pragma once
// A file written in full under a temporary name beside its final name, flushed to the disk,
// and only then renamed over the old file: whoever reads the final name (the next start, after
// a crash or a full disk) finds the old content or the new, never a half-written file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace duovex {

class StagedFile {
 public:
  // Creates <final_path>.new afresh (a stale one, or a link planted there, is removed first).
  explicit StagedFile(std::string final_path);
  // Removes the temporary file unless it was renamed into place.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  void Write(const void* data, std::size_t size);  // buffered
  void Finish();   // writes out the buffer, fsync, close
  void Replace();  // renames the finished temporary file over the final name

  const std::string& temp_path() const { return temp_path_; }

 private:
  void Flush();
  void CloseQuietly();

  std::string final_path_;
  std::string temp_path_;
  int fd_ = -1;
  bool replaced_ = false;
  std::vector<std::uint8_t> buffer_;
};

// fsync of a folder, so that renames in it survive a power cut. Best effort: some file
// systems refuse to sync a folder, and the renames themselves have already succeeded.
void SyncFolder(const std::string& folder);

}  // namespace duovex
