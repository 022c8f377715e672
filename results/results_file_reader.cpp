#include <charconv>
#include <limits>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "core/error.h"
#include "core/regular_file.h"
#include "results/results_file.h"

namespace duovex {
namespace {

// A byte reader over the file that counts lines for the error messages.
class Scanner {
 public:
  Scanner(std::streambuf& in, std::uint64_t size, const std::string& file_name)
      : in_(in), size_(size), file_name_(file_name) {}

  std::uint64_t remaining() const { return size_ > consumed_ ? size_ - consumed_ : 0; }

  [[noreturn]] void Fail(const std::string& cause) const {
    throw FormatError("Results file " + file_name_ + ", line " + std::to_string(line_) + ": " +
                      cause);
  }

  // White space (and any other control byte) between numbers, line ends included.
  std::int32_t ReadInt32() {
    while (!AtEnd() && IsSeparator(Peek())) Advance();
    if (AtEnd()) Fail("Unexpected end of file");
    std::string token;
    while (!AtEnd() && !IsSeparator(Peek())) {
      // A number never needs more than 11 characters; longer tokens are not numbers, and
      // are skipped without keeping them.
      if (token.size() <= 16) token.push_back(static_cast<char>(Peek()));
      Advance();
    }
    std::string_view digits = token;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        token.size() > 16) {
      Fail("Invalid numeric input");
    }
    return value;
  }

  // One line as the path; the line end (LF, or CR LF) is consumed but not kept.
  std::string ReadLine() {
    if (AtEnd()) Fail("Unexpected end of file");
    const int line = line_;
    std::string text;
    while (!AtEnd() && Peek() != '\n') {
      if (text.size() > kMaxResultsPathLength) Fail("Path too long");
      text.push_back(static_cast<char>(Peek()));
      Advance();
    }
    if (!AtEnd()) Advance();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.size() > kMaxResultsPathLength) Fail("Path too long");
    if (text.empty()) FailAt(line, "Empty path");
    // NUL cannot be in a path; a CR inside the line would not survive being written again.
    if (text.find_first_of(std::string_view("\0\r", 2)) != std::string::npos) {
      FailAt(line, "Invalid path");
    }
    return text;
  }

  void SkipLine() {
    while (!AtEnd() && Peek() != '\n') Advance();
    if (!AtEnd()) Advance();
  }

  int line() const { return line_; }

  [[noreturn]] void FailAt(int line, const std::string& cause) {
    line_ = line;
    Fail(cause);
  }

 private:
  static bool IsSeparator(int c) { return c <= ' '; }
  bool AtEnd() const { return in_.sgetc() == std::char_traits<char>::eof(); }
  int Peek() const { return in_.sgetc(); }  // 0..255 for a byte
  void Advance() {
    ++consumed_;
    if (in_.sbumpc() == '\n') ++line_;
  }

  std::streambuf& in_;
  std::uint64_t size_;
  std::uint64_t consumed_ = 0;
  const std::string& file_name_;
  int line_ = 1;
};

void CheckRange(Scanner& scanner, const char* field, std::int32_t value, std::int32_t low,
                std::int32_t high) {
  if (value < low || value > high) {
    scanner.Fail(std::string(field) + " outside " + std::to_string(low) + ".." +
                 std::to_string(high) + " (" + std::to_string(value) + ")");
  }
}

FingerprintRecord ReadRecord(Scanner& scanner) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  FingerprintRecord record;
  record.Height = scanner.ReadInt32();
  CheckRange(scanner, "Height", record.Height, 1, kMax);
  record.Width = scanner.ReadInt32();
  CheckRange(scanner, "Width", record.Width, 1, kMax);
  record.FileSize = scanner.ReadInt32();
  CheckRange(scanner, "FileSize", record.FileSize, 1, kMax);
  for (std::int32_t* mean : {&record.MeanBlue, &record.MeanGreen, &record.MeanRed}) {
    *mean = scanner.ReadInt32();
    CheckRange(scanner, "Mean", *mean, 0, 255);
  }
  for (std::int32_t& cell : record.Cells) {
    cell = scanner.ReadInt32();
    CheckRange(scanner, "Cell", cell, 0, 255);
  }
  // The file carries no crop values: give the record those of an uncut picture, and leave
  // CropState unset so that the loading phase computes the fingerprint anew.
  record.CropTop = 0.0f;
  record.CropBottom = 1.0f;
  record.CropLeft = 0.0f;
  record.CropRight = 1.0f;
  record.CropState = 0;
  return record;
}

std::int32_t ReadCount(Scanner& scanner) {
  const std::int32_t count = scanner.ReadInt32();
  if (count < 0) scanner.Fail("Invalid count (" + std::to_string(count) + ")");
  return count;
}

std::int32_t ReadFileIndex(Scanner& scanner, std::int32_t file_count) {
  const std::int32_t index = scanner.ReadInt32();
  if (index < 0 || index >= file_count) {
    scanner.Fail("List index out of bounds (" + std::to_string(index) + ")");
  }
  return index;
}

// The fewest bytes that can hold the counted content: a path line is at least one character
// and its line end, a number at least one digit and a separator (but for the file's last).
// Checking the counts against the rest of the file first means a file that could never be
// complete fails before its paths fill memory at many times the file's size.
void CheckCountsFit(Scanner& scanner, std::int32_t file_count, std::int32_t pair_count) {
  constexpr std::uint64_t kRecordNumbers = 6 + kCellCount;
  const std::uint64_t least =
      std::uint64_t{static_cast<std::uint32_t>(file_count)} * (2 + 2 * kRecordNumbers) +
      std::uint64_t{static_cast<std::uint32_t>(pair_count)} * 4;
  if (least > 0 && least - 1 > scanner.remaining()) {
    scanner.Fail("File too short for " + std::to_string(file_count) + " files and " +
                 std::to_string(pair_count) + " pairs");
  }
}

// Reads a regular file in blocks for the parser; a FIFO or device never gets this far.
class RegularFileBuffer : public std::streambuf {
 public:
  explicit RegularFileBuffer(RegularFile& file) : file_(file) {}

 protected:
  int_type underflow() override {
    const std::size_t got = file_.ReadSome(buffer_.data(), buffer_.size());
    if (got == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  RegularFile& file_;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
};

}  // namespace

ResultsFileContent ParseResultsFile(std::streambuf& in, std::uint64_t size,
                                    const std::string& file_name) {
  Scanner scanner(in, size, file_name);
  ResultsFileContent content;
  // No reservation from the counts: a hostile count must not allocate memory the file does not
  // back with content.
  const std::int32_t file_count = ReadCount(scanner);
  const std::int32_t pair_count = ReadCount(scanner);
  scanner.SkipLine();
  CheckCountsFit(scanner, file_count, pair_count);

  std::unordered_set<std::string> seen;
  for (std::int32_t i = 0; i < file_count; ++i) {
    const int line = scanner.line();
    std::string path = scanner.ReadLine();
    // A run never lists a path twice; a repeated path would let a pair name one file twice,
    // and deleting "the duplicate" would remove the only copy.
    if (!seen.insert(path).second) scanner.FailAt(line, "Path listed twice: " + path);
    content.paths.push_back(std::move(path));
  }
  for (std::int32_t i = 0; i < file_count; ++i) content.records.push_back(ReadRecord(scanner));
  for (std::int32_t i = 0; i < pair_count; ++i) {
    PairEntry pair;
    pair.first = ReadFileIndex(scanner, file_count);
    pair.second = ReadFileIndex(scanner, file_count);
    if (pair.first == pair.second) {
      scanner.Fail("File paired with itself (" + std::to_string(pair.first) + ")");
    }
    scanner.SkipLine();
    content.pairs.push_back(pair);
  }
  return content;
}

ResultsFileContent ParseResultsFile(std::string_view bytes, const std::string& file_name) {
  std::stringbuf buffer(std::string(bytes), std::ios::in);
  return ParseResultsFile(buffer, bytes.size(), file_name);
}

ResultsFileContent ReadResultsFile(const std::string& path) {
  RegularFile file(path);
  RegularFileBuffer buffer(file);
  return ParseResultsFile(buffer, static_cast<std::uint64_t>(file.size()), path);
}

}  // namespace duovex
