#include "db/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"

namespace duovex {

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw IoError(errno, path_, "Cannot open");
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    const int code = errno;
    ::close(fd_);
    throw IoError(code, path_, "Cannot examine");
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd_);
    throw FormatError(path_ + " is not a regular file");
  }
  size_ = static_cast<std::int64_t>(info.st_size);
}

InputFile::~InputFile() { ::close(fd_); }

std::size_t InputFile::ReadSome(void* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw IoError(errno, path_, "Cannot read");
  }
}

void InputFile::ReadExact(void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const std::size_t got = ReadSome(bytes, size);
    if (got == 0) throw FormatError(path_ + " ends early");
    bytes += got;
    size -= got;
  }
}

bool LineReader::Fill() {
  position_ = 0;
  length_ = file_.ReadSome(buffer_.data(), buffer_.size());
  return length_ > 0;
}

bool LineReader::ReadLine(std::string& line) {
  line.clear();
  bool started = false;
  for (;;) {
    if (position_ == length_ && !Fill()) return started;
    if (skip_lf_) {
      skip_lf_ = false;
      if (buffer_[position_] == '\n') {
        ++position_;
        continue;
      }
    }
    started = true;
    const char* begin = buffer_.data() + position_;
    const char* limit = begin + (length_ - position_);
    const char* end = begin;
    while (end < limit && *end != '\r' && *end != '\n') ++end;
    line.append(begin, end);
    position_ += static_cast<std::size_t>(end - begin);
    if (position_ < length_) {
      skip_lf_ = buffer_[position_] == '\r';  // CR LF counts as one line end
      ++position_;
      return true;
    }
  }
}

}  // namespace duovex
