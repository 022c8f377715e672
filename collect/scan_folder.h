#pragma once
// The walk of one folder entry: appends every image path of the folder (and, with the flag, of
// its subfolders at any depth) with the given source tag.

#include <cstdint>
#include <string>
#include <string_view>

#include "collect/collected_file.h"
#include "core/status.h"

namespace duovex {

// The extensions a folder is searched for, in search order: a folder's matches are appended
// extension by extension, each group in listing order. The first five are always searched;
// the extra formats' eight only with that option on, then the camera RAW formats' only with
// theirs, each after the others, so the order of the five stays.
inline constexpr std::string_view kImageExtensions[] = {
    "bmp",  "gif",  "jpg", "jpeg", "ico", "png", "webp", "tif", "tiff", "heic",
    "heif", "avif", "jxl", "dng",  "cr2", "cr3", "nef",  "nrw", "arw",  "srf",
    "sr2",  "orf",  "rw2", "raf",  "pef", "srw", "x3f",  "3fr", "iiq",  "rwl"};
inline constexpr std::size_t kStandardExtensionCount = 5;
inline constexpr std::size_t kRawExtensionStart = 13;

// Index into kImageExtensions of the extension that `name` ends with (letter case ignored),
// or -1; without `extra_formats` the extra formats' do not count, without `raw_formats` the
// RAW formats' do not. "x.jpeg" matches only "jpeg", "x.tiff" only "tiff".
int MatchImageExtension(std::string_view name, bool extra_formats = false,
                        bool raw_formats = false);

// Walks `path` with one directory read per folder. Hidden files (a name starting with '.') are
// collected, hidden subfolders are not entered, "." and ".." never; symbolic links to folders
// are followed, but each folder (by device and inode) is read once, under the first path that
// reaches it: every folder reachable without links first, then through one link, two, and so
// on, subfolders in byte order. Pseudo file systems (proc,
// sysfs, devtmpfs, cgroup and the like) are not entered from another file system; named as the
// entry itself, they are read. A folder that
// cannot be read adds nothing and reports nothing; so does an empty or relative `path`. Names
// containing CR or LF are left out. Pumps messages once per folder and throws Cancelled when
// the user asked to stop.
void ScanFolder(Status& status, CollectedFiles& files, const std::string& path,
                bool include_subfolders, std::int32_t tag, bool extra_formats = false,
                bool raw_formats = false);

}  // namespace duovex
