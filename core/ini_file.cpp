/*
 * Holds a settings file as its list of lines and looks sections and keys up by scanning that list
 * anew on each call, so there is no index to keep in step with edits. Load splits the text into
 * lines, the readers and editors find a section as the range from its header to the next header,
 * and Save joins the lines again. Lines that no edit touches go back as they were read, apart from
 * their line endings.
 */
#include "core/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/error.h"
#include "core/regular_file.h"

namespace duovex {
namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// The result is a view into the argument and lives no longer than it; text of blanks alone gives
// an empty view.
std::string_view Trim(std::string_view text) {
  const char* blanks = " \t\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Folds only ASCII letters, independent of the locale; bytes of multi-byte UTF-8 characters must
// match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// "[name]" -> name; nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  // The first bracket closes the name and whatever follows is ignored: "[a] x" names section a.
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// "key=value" -> key; nullopt for lines without '=' and comments.
std::optional<std::string_view> KeyName(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  // The first '=' ends the key, so "a=b=c" has key a. Callers rely on a returned key meaning that
  // the line contains '='.
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, eq));
}

enum class ReadResult { kRead, kUnreadable, kTooLarge };

// A settings file that cannot be read (missing, a FIFO, too large) reads as empty.
ReadResult ReadWholeFile(const std::string& path, std::string& out) {
  try {
    RegularFile file(path);
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(file.size()) > IniFile::kMaxFileSize) {
      return ReadResult::kTooLarge;
    }
    out.resize(static_cast<std::size_t>(file.size()) + 1);  // room to see it grew meanwhile
    out.resize(file.ReadUpTo(out.data(), out.size()));
    // A file of exactly the limit that grew after the size check fills the extra byte and is
    // refused here.
    return out.size() <= IniFile::kMaxFileSize ? ReadResult::kRead : ReadResult::kTooLarge;
  } catch (const Error&) {
    // The output may already be resized by now, so its content counts only when the result is
    // kRead.
    return ReadResult::kUnreadable;
  }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

IniFile IniFile::Load(const std::string& path) {
  IniFile ini;
  std::string text;
  const ReadResult read = ReadWholeFile(path, text);
  ini.too_large_ = read == ReadResult::kTooLarge;
  if (read != ReadResult::kRead) return ini;
  // Left in the first line, the mark would hide a section header there and so the section.
  std::size_t start =
      std::string_view(text).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (start < text.size()) {
    // A last line without a newline still counts, and a final newline adds no empty line: "a\nb"
    // and "a\nb\n" both give two lines.
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ini.lines_.push_back(std::move(line));
    start = end + 1;
  }
  return ini;
}

std::size_t IniFile::FindSection(std::string_view section) const {
  // The first match wins, so when a section name occurs twice, Read and Write see only the earlier
  // one.
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionName(lines_[i]);
    if (name && EqualNoCase(*name, section)) return i;
  }
  return npos;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
  // The header must be a real index: npos + 1 would wrap to 0, which is why callers test for npos
  // first. For the last section the result is the line count.
  std::size_t i = header + 1;
  while (i < lines_.size() && !SectionName(lines_[i])) ++i;
  return i;
}

std::optional<std::string> IniFile::Read(std::string_view section, std::string_view key) const {
  const std::size_t header = FindSection(section);
  if (header == npos) return std::nullopt;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto name = KeyName(lines_[i]);
    if (name && EqualNoCase(*name, key)) {
      const std::string& line = lines_[i];
      // Everything after the first '=' is the value, so "a = b = c" gives "b = c" and "a=" gives
      // an empty string, not nullopt.
      return std::string(Trim(std::string_view(line).substr(line.find('=') + 1)));
    }
  }
  return std::nullopt;
}

std::unordered_map<std::string, std::string> IniFile::ReadSection(std::string_view section) const {
  std::unordered_map<std::string, std::string> values;
  const std::size_t header = FindSection(section);
  if (header == npos) return values;
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto name = KeyName(lines_[i]);
    if (!name) continue;
    std::string key(*name);
    // The same ASCII folding as EqualNoCase, so "Path" and "PATH" fall on one map key.
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    // The first of a key written twice, as Read finds it.
    const std::string& line = lines_[i];
    values.try_emplace(std::move(key), Trim(std::string_view(line).substr(line.find('=') + 1)));
  }
  return values;
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  std::string entry = std::string(key) + "=" + std::string(value);
  std::size_t header = FindSection(section);
  if (header == npos) {
    // A new section goes to the end of the file, set off by a blank line.
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(entry));
    return;
  }
  const std::size_t end = SectionEnd(header);
  // Starting at the header puts the first key of an empty section directly below it. With the
  // header at 4, a key at 5, a blank at 6 and the next header at 7, the new line goes in at 6.
  // Comments count as content.
  std::size_t last_content = header;
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto name = KeyName(lines_[i]);
    if (name && EqualNoCase(*name, key)) {
      // The whole line is replaced, so the caller's spelling of the key and no spacing around '='
      // take the place of what stood there.
      lines_[i] = std::move(entry);
      return;
    }
    if (!Trim(lines_[i]).empty()) last_content = i;
  }
  // Missing key: after the section's last non-blank line, so the blank separator stays last.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last_content + 1), std::move(entry));
}

void IniFile::EraseSection(std::string_view section) {
  // Repeats until no section of that name is left; each pass removes one header, so the loop ends.
  // Comments inside the section go with it.
  for (;;) {
    const std::size_t header = FindSection(section);
    if (header == npos) return;
    std::size_t end = SectionEnd(header);
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
    // Drop a blank line left dangling at the end of the file.
    while (!lines_.empty() && Trim(lines_.back()).empty()) lines_.pop_back();
  }
}

void IniFile::ReplaceSection(std::string_view section,
                             const std::vector<std::pair<std::string, std::string>>& entries) {
  EraseSection(section);
  // An empty list therefore just removes the section, without leaving a bare header.
  if (entries.empty()) return;
  // Still tested after the erase, which trims trailing blanks only if it found a section to
  // remove.
  if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
  lines_.reserve(lines_.size() + entries.size() + 1);
  lines_.push_back("[" + std::string(section) + "]");
  for (const auto& [key, value] : entries) {
    std::string line = key;
    line += '=';
    line += value;
    lines_.push_back(std::move(line));
  }
}

// Each line gets a newline, the last one too; no lines give an empty text.
std::string IniFile::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += '\n';
  }
  return text;
}

void IniFile::Save(const std::string& path) const {
  const std::string text = Text();
  // Beside the target, so that the rename stays within one directory and can replace the file in
  // one step.
  const std::string temporary = path + ".tmp";
  const auto fail = [&path]() { throw Error("Unable to write to " + path); };
  // Replacing through a rename would also succeed over a read-only file; honour the file's
  // own write protection like an in-place write would.
  struct stat info {};
  // A path that stat cannot find passes, since the file may be new; anything but a regular file is
  // refused, as the rename would put a plain file in its place.
  if (::stat(path.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || !(info.st_mode & S_IWUSR)))
    fail();
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail();
  std::size_t written = 0;
  while (written < text.size()) {
    // A write may take only part of the text, so the loop goes on from what was accepted; an
    // interrupted call is retried, and a result of 0 counts as failure rather than looping
    // forever.
    const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      fail();
    }
    written += static_cast<std::size_t>(put);
  }
  // The data is flushed before the rename, so the name does not move to content still waiting to
  // be written. Until the rename succeeds, path keeps its old content.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    fail();
  }
}

}  // namespace duovex
