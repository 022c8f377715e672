/*
 * Exact reads turn a short count into a FormatError, while the line reader walks a block buffer
 * that it refills on reaching its end.
 */
#include "db/input_file.h"

#include "core/error.h"

namespace duovex {

void InputFile::ReadExact(void* data, std::size_t size) {
  if (file_.ReadUpTo(data, size) != size) throw FormatError(path() + " ends early");
}

void InputFile::ReadExactAt(std::int64_t offset, void* data, std::size_t size) const {
  if (file_.ReadUpToAt(offset, data, size) != size) throw FormatError(path() + " ends early");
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
    // A line cut by the block's end keeps its first piece in `line` and goes on after the refill.
    if (position_ == length_ && !Fill()) return started;
    if (skip_lf_) {
      // The flag outlives the call and the block, so a CR LF split between two blocks still ends
      // one line.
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
