#pragma once
// A bundle: the fingerprints of a tree made where the files live, carried to the machine that
// compares them. One file, read as untrusted input.
//
// Layout, little-endian:
//   0   8 bytes  "DVXBUNDL"
//   8   u32      version (1)
//   12  u16      length of the root, then the root's bytes (the absolute folder the entries'
//                paths are relative to)
//   ..  u32      CRC-32 of the header's bytes before it
//   then blocks, each: u32 tag, u32 body length, body, u32 CRC-32 of tag, length and body
//     tag "ENTR": one picture (see EncodeEntry)
//     tag "TAIL": u64 entries before it, u8 1 = the run completed, 0 = it was stopped
//
// Each entry carries its own check value, so a damaged entry is skipped and the rest still
// read; a bundle cut short keeps every whole entry before the cut. A reader of version 1
// refuses a later version as a whole rather than guess at its fields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/content_digest.h"
#include "core/fingerprint_record.h"

namespace duovex {

inline constexpr std::uint32_t kBundleVersion = 1;
// A file larger than this is no picture of ours: such a size is refused as damage.
inline constexpr std::int64_t kMaxBundleFileSize = std::int64_t{1} << 40;
inline constexpr std::size_t kMaxBundlePath = 4096;
inline constexpr std::size_t kMaxBundleName = 255;  // a host name, a volume identity

struct BundleEntry {
  std::string host;
  // "uuid:<file-system UUID>" where /dev/disk/by-uuid names the file's device, else
  // "dev:<major>:<minor>", the device number (which holds only until the next mount).
  std::string volume;
  std::string path;  // relative to the bundle's root, '/' between names
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t ctime_ns = 0;
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;  // st_mode
  FileDigests digests;
  std::optional<FingerprintRecord> plain;  // made without border cutting
  std::optional<FingerprintRecord> cut;    // made with border cutting
};

std::string EncodeBundleHeader(const std::string& root);
std::string EncodeBundleEntry(const BundleEntry& entry);
// `one_shard`: the run completed but took one of several shards, so the bundle holds only
// part of its tree.
std::string EncodeBundleTrailer(std::uint64_t entries, bool complete, bool one_shard = false);

// Why a path cannot stand for a file below a root: empty, absolute, with an empty, "." or ".."
// part, a NUL, CR or LF, or too long. Empty when it can.
std::string PathEscapeReason(std::string_view path);

struct BundleContents {
  std::string root;
  std::vector<BundleEntry> entries;
  bool has_trailer = false;
  bool complete = false;  // the trailer says the run that wrote it completed
  // ... on one of several shards: the bundle holds only part of each host's tree.
  bool one_shard = false;
  // One line per entry skipped or part of the file left unread, naming the cause.
  std::vector<std::string> problems;
};

// Throws FormatError naming `name` when the bundle cannot be read at all (not a bundle, a
// later version, a damaged header); skips damaged or unsound entries, each with a problem.
BundleContents ParseBundle(std::string_view bytes, const std::string& name);
// The same for the file at `path`; IoError when it cannot be read.
BundleContents ReadBundle(const std::string& path);

}  // namespace duovex
