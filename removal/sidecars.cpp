#include "removal/sidecars.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "core/path_parts.h"

namespace duovex {
namespace {

constexpr std::string_view kRawExtensions[] = {"arw", "cr2", "cr3", "dng", "nef", "nrw", "orf",
                                               "pef", "raf", "rw2", "sr2", "srw", "x3f"};
constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg"};
// Pictures that may share a stem sidecar with the removed one.
constexpr std::string_view kPictureExtensions[] = {"jpg",  "jpeg", "png",  "tif", "tiff", "heic",
                                                   "heif", "avif", "webp", "jxl", "gif",  "bmp"};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

template <std::size_t N>
bool Contains(const std::string_view (&list)[N], std::string_view value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// "<base>.<ext>" in lower and upper case, where such a file exists.
void AddExisting(const std::string& base, std::string_view extension,
                 std::vector<std::string>& found) {
  for (const std::string& cased : {Lower(extension), AsciiUpper(extension)}) {
    std::string path = base;
    path += '.';
    path += cased;
    if (std::find(found.begin(), found.end(), path) == found.end() && IsRegularFile(path)) {
      found.push_back(std::move(path));
    }
  }
}

}  // namespace

SidecarRule SidecarRuleOf(const std::string& extensions, bool twins) {
  SidecarRule rule{.twins = twins};
  std::string word;
  const auto flush = [&] {
    if (!word.empty() && word.front() == '.') word.erase(word.begin());
    word = Lower(word);
    if (!word.empty() && word.find_first_of("/.") == std::string::npos &&
        std::find(rule.extensions.begin(), rule.extensions.end(), word) == rule.extensions.end()) {
      rule.extensions.push_back(word);
    }
    word.clear();
  };
  for (const char c : extensions) {
    if (c == ' ' || c == '\t' || c == ',' || c == ';') {
      flush();
    } else {
      word += c;
    }
  }
  flush();
  return rule;
}

std::vector<std::string> SidecarsOf(const std::string& picture, const std::string& kept,
                                    const SidecarRule& rule) {
  std::vector<std::string> found;
  const std::string_view name = FileNameOf(picture);
  if (name.empty()) return found;
  const std::string_view extension = ExtensionOf(name);
  const std::string stem = picture.substr(0, picture.size() - extension.size());
  const std::string kind = Lower(extension.empty() ? extension : extension.substr(1));

  std::vector<std::string> twins;
  if (rule.twins && !extension.empty()) {
    if (Contains(kRawExtensions, kind)) {
      for (std::string_view twin : kJpegExtensions) AddExisting(stem, twin, twins);
    } else if (Contains(kJpegExtensions, kind)) {
      for (std::string_view twin : kRawExtensions) AddExisting(stem, twin, twins);
    }
  }
  // The kept file of the pair never goes, twin or not.
  std::erase(twins, kept);
  // Another picture of the stem that stays: its stem sidecars stay with it.
  bool shared = false;
  if (!extension.empty()) {
    std::vector<std::string> others;
    for (std::string_view other : kPictureExtensions) AddExisting(stem, other, others);
    for (std::string_view other : kRawExtensions) AddExisting(stem, other, others);
    for (const std::string& other : others) {
      if (other == picture || std::find(twins.begin(), twins.end(), other) != twins.end()) {
        continue;
      }
      shared = true;
    }
  }
  for (const std::string& sidecar : rule.extensions) {
    AddExisting(picture, sidecar, found);
    if (!extension.empty() && !shared) AddExisting(stem, sidecar, found);
  }
  found.insert(found.end(), twins.begin(), twins.end());
  std::erase_if(found, [&](const std::string& path) { return path == picture || path == kept; });
  return found;
}

}  // namespace duovex
