#pragma once
// A small INI reader/writer with the update rules the settings need: section and key names
// compared without regard to case, an existing key replaced where it stands, a missing key
// appended at the end of its section, a missing section appended at the end of the file, and
// everything else (unknown keys, comments) kept. Reads LF and CR LF; writes LF.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace duovex {

class IniFile {
 public:
  // Files larger than this are treated as unreadable (all keys absent): a settings file that
  // big is not one the program wrote, and reading it whole would cost memory for nothing.
  static constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

  // Reads path; a missing, unreadable or oversized file reads as empty. A UTF-8 byte order
  // mark at the start (as some editors save) is not part of the first line.
  static IniFile Load(const std::string& path);

  // The file existed but was larger than kMaxFileSize, so it was read as empty.
  bool too_large() const { return too_large_; }

  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  // Every key of the section at once, by its name in lower case (ASCII), each with the value
  // Read gives: for a list of thousands of keys one pass instead of one per key.
  std::unordered_map<std::string, std::string> ReadSection(std::string_view section) const;
  void Write(std::string_view section, std::string_view key, std::string_view value);
  void EraseSection(std::string_view section);
  // Every section of that name erased and written anew at the end of the file with `entries`
  // (distinct keys) in their order: the text EraseSection and a Write of each key give, in one
  // pass instead of a search of the section per key.
  void ReplaceSection(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>>& entries);

  std::size_t LineCount() const { return lines_.size(); }
  std::string Text() const;
  // Writes the text to path through a temporary file and a rename; throws Error with
  // "Unable to write to " + path when that fails.
  void Save(const std::string& path) const;

 private:
  // Index of the header line of the first section of that name, or npos.
  std::size_t FindSection(std::string_view section) const;
  // End (exclusive) of the section starting at header index.
  std::size_t SectionEnd(std::size_t header) const;

  std::vector<std::string> lines_;
  bool too_large_ = false;
};

}  // namespace duovex
