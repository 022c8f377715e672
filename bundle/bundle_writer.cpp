#include "bundle/bundle_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/error.h"

namespace duovex {
namespace {

// Buffered bytes written out before a checkpoint asks for it.
constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string PartialBundlePath(const std::string& final_path) { return final_path + ".part"; }

BundleWriter::BundleWriter(std::string final_path, const std::string& root)
    : final_path_(std::move(final_path)), temp_path_(PartialBundlePath(final_path_)) {
  // A stale temporary file (or a link planted under its name) goes first: O_EXCL then makes
  // sure the file written is a new one of ours.
  ::unlink(temp_path_.c_str());
  fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd_ < 0) throw IoError(errno, temp_path_, "Cannot create");
  buffer_ = EncodeBundleHeader(root);
}

BundleWriter::~BundleWriter() {
  if (fd_ < 0) return;
  // Left by an error on the way: the whole entries stay under the temporary name for a
  // resumed run to take up.
  try {
    WriteOut();
  } catch (const Error&) {
  }
  ::close(fd_);
}

void BundleWriter::Append(const BundleEntry& entry) {
  buffer_ += EncodeBundleEntry(entry);
  ++entries_;
  if (buffer_.size() >= kBufferBytes) WriteOut();
}

void BundleWriter::WriteOut() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw IoError(wrote < 0 ? errno : EIO, temp_path_, "Cannot write");
    done += static_cast<std::size_t>(wrote);
  }
  buffer_.clear();
}

void BundleWriter::Checkpoint() {
  WriteOut();
  if (::fdatasync(fd_) != 0) throw IoError(errno, temp_path_, "Cannot flush");
}

void BundleWriter::Finish(bool complete, bool one_shard) {
  buffer_ += EncodeBundleTrailer(entries_, complete, one_shard);
  WriteOut();
  if (::fsync(fd_) != 0) throw IoError(errno, temp_path_, "Cannot flush");
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw IoError(errno, temp_path_, "Cannot close");
  if (std::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
    throw IoError(errno, final_path_, "Cannot rename the bundle to");
  }
  const int folder = ::open(FolderOf(final_path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace duovex
