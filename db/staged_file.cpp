/*
 * Builds a file's new content under a temporary name and renames it over the final one. Write
 * collects bytes in memory, Flush passes them to the disk and into the digest, and Finish empties
 * the buffer, syncs and closes. Replace comes after Finish and does not check that itself:
 * renaming earlier could expose content still sitting in the buffer.
 */
#include "db/staged_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/error.h"

namespace duovex {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

}  // namespace

std::string TemporaryPathOf(const std::string& final_path) { return final_path + ".new"; }

StagedFile::StagedFile(std::string final_path, FileStepObserver* steps)
    : final_path_(std::move(final_path)), temp_path_(TemporaryPathOf(final_path_)), steps_(steps) {
  // O_EXCL | O_NOFOLLOW after the unlink: a symbolic link left under the temporary name is
  // never followed, so a save cannot truncate some other file.
  if (::unlink(temp_path_.c_str()) != 0 && errno != ENOENT && errno != EISDIR) {
    throw IoError(errno, temp_path_, "Cannot remove");
  }
  fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) throw IoError(errno, temp_path_, "Cannot create");
  NoteStep(steps_, FileStep::kCreate, temp_path_);
}

StagedFile::~StagedFile() {
  CloseQuietly();
  if (!replaced_ && !kept_) ::unlink(temp_path_.c_str());
}

void StagedFile::CloseQuietly() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void StagedFile::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    // A full buffer is flushed only when more bytes follow, so up to 1 MiB waits for the next
    // Write or Finish.
    if (buffer_.size() == kBufferSize) Flush();
    const std::size_t take = std::min(size, kBufferSize - buffer_.size());
    buffer_.insert(buffer_.end(), bytes, bytes + take);
    bytes += take;
    size -= take;
  }
}

void StagedFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw IoError(errno, temp_path_, "Cannot write");
    }
    // Only bytes the system accepted are counted, so a short write is neither skipped nor hashed
    // twice when the loop goes on.
    digest_.Extend(buffer_.data() + done, static_cast<std::size_t>(written));
    done += static_cast<std::size_t>(written);
    NoteStep(steps_, FileStep::kWrite, temp_path_);
  }
  buffer_.clear();
}

void StagedFile::Finish() {
  Flush();
  if (::fsync(fd_) != 0) throw IoError(errno, temp_path_, "Cannot flush");
  NoteStep(steps_, FileStep::kSync, temp_path_);
  const int fd = fd_;
  // Forgotten before the close, so that the destructor does not close the same number again if
  // this close fails.
  fd_ = -1;
  if (::close(fd) != 0) throw IoError(errno, temp_path_, "Cannot close");
}

void StagedFile::Replace() {
  if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
    throw IoError(errno, final_path_, "Cannot replace");
  }
  // From here the temporary name is no longer this object's to unlink.
  replaced_ = true;
  NoteStep(steps_, FileStep::kRename, final_path_);
}

void SyncFolder(const std::string& folder, FileStepObserver* steps) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
  NoteStep(steps, FileStep::kSyncFolder, folder);
}

}  // namespace duovex
