#include "removal/removal_texts.h"

#include <cerrno>
#include <cstdio>

#include "core/error.h"

namespace duovex {
namespace {

std::string FilesText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

const char* LinksText(RemovalMethod method) {
  switch (method) {
    case RemovalMethod::kReflink: return "reflinks";
    case RemovalMethod::kHardLink: return "hard links";
    default: break;
  }
  return "symbolic links";
}

}  // namespace

std::string RemovalDestinationText(RemovalMethod method, const std::string& garbage) {
  switch (method) {
    case RemovalMethod::kGarbage: return "to the garbage folder " + garbage;
    case RemovalMethod::kTrash: return "to the system trash";
    case RemovalMethod::kErased: return "";
    default: break;
  }
  return std::string("by ") + LinksText(method) + " to their identical copies";
}

std::string WillRemoveFilesText(RemovalMethod method, const std::string& garbage,
                                std::size_t files) {
  if (method == RemovalMethod::kErased) {
    return FilesText(files) + " will be erased; erased files cannot be restored.";
  }
  if (IsReplacement(method)) {
    return "Up to " + FilesText(files) + " will be replaced " +
           RemovalDestinationText(method, garbage) +
           "; pairs that are not byte-identical are kept.";
  }
  return FilesText(files) + " will be moved " + RemovalDestinationText(method, garbage) + ".";
}

std::string RemovedFilesText(RemovalMethod method, const std::string& garbage, std::size_t files) {
  if (method == RemovalMethod::kErased) return FilesText(files) + " (erased)";
  if (IsReplacement(method)) {
    return FilesText(files) + " (replaced " + RemovalDestinationText(method, garbage) + ")";
  }
  return FilesText(files) + " " + RemovalDestinationText(method, garbage);
}

std::string ByteCountText(std::int64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  const char* units[] = {"KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit < 3) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::string SpaceFreedText(RemovalMethod method, std::int64_t freed, std::int64_t moved) {
  std::string text = "Freed " + ByteCountText(freed);
  if (moved > 0) {
    text += "; " + ByteCountText(moved) + " moved " +
            (method == RemovalMethod::kTrash ? std::string("to the system trash")
                                             : std::string("to the garbage folder")) +
            " (freed once it is emptied)";
  }
  return text + ".";
}

std::string LinkKindText(RemovalMethod method) {
  switch (method) {
    case RemovalMethod::kReflink: return "a reflink";
    case RemovalMethod::kHardLink: return "a hard link";
    default: break;
  }
  return "a symbolic link";
}

std::string ReplacementFailureText(RemovalMethod method, const std::string& kept, int error) {
  if (method == RemovalMethod::kReflink && error == EOPNOTSUPP) {
    return "its file system does not support reflinks";
  }
  if (error == EXDEV) return "it lies on another file system than " + kept;
  if (error == ESTALE) return "it changed while it was being replaced";
  if (error == ELOOP) return "a symbolic link from there would not lead to " + kept;
  // "a hard link" without its article.
  return "no " + LinkKindText(method).substr(2) + " to " + kept +
         " could be made: " + SystemErrorText(error);
}

}  // namespace duovex
