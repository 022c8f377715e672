#pragma once
// Reading the database files, which are untrusted: only regular files are read (a FIFO or a
// device planted under a database name must not hang the start), and a read that comes up
// short is an error rather than a silently shorter result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/regular_file.h"

namespace duovex {

class InputFile {
 public:
  // Throws IoError when the file cannot be opened, FormatError when it is not a regular file.
  explicit InputFile(std::string path) : file_(std::move(path)) {}

  const std::string& path() const { return file_.path(); }
  std::int64_t size() const { return file_.size(); }
  // Reads exactly `size` bytes; throws FormatError at the end of the file.
  void ReadExact(void* data, std::size_t size);
  // Reads exactly `size` bytes from `offset` on, the file position left as it is (threads may
  // share the file); throws FormatError at the end of the file.
  void ReadExactAt(std::int64_t offset, void* data, std::size_t size) const;
  // Reads up to `size` bytes; 0 only at the end of the file.
  std::size_t ReadSome(void* data, std::size_t size) { return file_.ReadSome(data, size); }

 private:
  RegularFile file_;
};

// Lines of a text file ending in CR LF (a lone CR or LF also ends a line, as the classic text
// reader treats them). Reads in blocks, so a line costs no more memory than its own length.
class LineReader {
 public:
  explicit LineReader(InputFile& file) : file_(file) {}
  // False at the end of the file when no further line starts; the last line may lack its end.
  bool ReadLine(std::string& line);

 private:
  bool Fill();

  InputFile& file_;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool skip_lf_ = false;
};

}  // namespace duovex
