#include "db/refused_files.h"

#include <zlib.h>

#include <new>

#include "core/error.h"
#include "db/input_file.h"

namespace duovex {
namespace {

constexpr std::string_view kMagic = "DVXREFUS";
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kEntryFixedSize = 40;  // before the path's bytes
constexpr std::size_t kTrailerSize = 4;
constexpr std::uint64_t kCutFieldsBit = 1;
constexpr std::uint64_t kExtraFormatsBit = 2;

void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetLe(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |=
        static_cast<std::uint64_t>(static_cast<std::uint8_t>(in[at + static_cast<std::size_t>(i)]))
        << (8 * i);
  }
  return value;
}

std::uint32_t Crc(std::string_view bytes) {
  return static_cast<std::uint32_t>(::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                              static_cast<z_size_t>(bytes.size())));
}

}  // namespace

bool RefusedStamp::Holds(const FileState& state, bool cut_fields, bool extra) const {
  return stamp.mtime_ns != kUntrustedTime && stamp.size == state.size &&
         stamp.mtime_ns == state.mtime_ns && stamp.ctime_ns == state.ctime_ns &&
         stamp.inode == state.inode && stamp.cut_fields == cut_fields && extra_formats == extra;
}

std::string FormatRefusals(const RefusedFiles& refusals) {
  std::string out;
  out += kMagic;
  PutLe(out, kVersion, 4);
  PutLe(out, kRefusalRules, 4);
  PutLe(out, refusals.size(), 8);
  for (const auto& [path, refused] : refusals) {
    PutLe(out, static_cast<std::uint64_t>(refused.stamp.size), 8);
    PutLe(out, static_cast<std::uint64_t>(refused.stamp.mtime_ns), 8);
    PutLe(out, static_cast<std::uint64_t>(refused.stamp.ctime_ns), 8);
    PutLe(out, refused.stamp.inode, 8);
    PutLe(out,
          (refused.stamp.cut_fields ? kCutFieldsBit : 0) |
              (refused.extra_formats ? kExtraFormatsBit : 0),
          4);
    PutLe(out, path.size(), 4);
    out += path;
  }
  PutLe(out, Crc(out), 4);
  return out;
}

std::optional<RefusedFiles> ParseRefusals(std::string_view bytes) {
  if (bytes.size() < kHeaderSize + kTrailerSize) return std::nullopt;
  if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  if (GetLe(bytes, 8, 4) != kVersion || GetLe(bytes, 12, 4) != kRefusalRules) return std::nullopt;
  const std::string_view covered = bytes.substr(0, bytes.size() - kTrailerSize);
  if (GetLe(bytes, covered.size(), 4) != Crc(covered)) return std::nullopt;
  // The count is untrusted: every entry it announces must lie within the bytes there.
  const std::uint64_t count = GetLe(bytes, 16, 8);
  if (count > (covered.size() - kHeaderSize) / kEntryFixedSize) return std::nullopt;
  RefusedFiles refusals;
  std::size_t at = kHeaderSize;
  for (std::uint64_t k = 0; k < count; ++k) {
    if (covered.size() - at < kEntryFixedSize) return std::nullopt;
    RefusedStamp refused;
    refused.stamp.size = static_cast<std::int64_t>(GetLe(bytes, at, 8));
    refused.stamp.mtime_ns = static_cast<std::int64_t>(GetLe(bytes, at + 8, 8));
    refused.stamp.ctime_ns = static_cast<std::int64_t>(GetLe(bytes, at + 16, 8));
    refused.stamp.inode = GetLe(bytes, at + 24, 8);
    const std::uint64_t mode = GetLe(bytes, at + 32, 4);
    const std::uint64_t length = GetLe(bytes, at + 36, 4);
    at += kEntryFixedSize;
    if ((mode & ~(kCutFieldsBit | kExtraFormatsBit)) != 0 || refused.stamp.size < 0 ||
        length == 0 || length > covered.size() - at) {
      return std::nullopt;
    }
    refused.stamp.cut_fields = (mode & kCutFieldsBit) != 0;
    refused.extra_formats = (mode & kExtraFormatsBit) != 0;
    const std::string_view path = covered.substr(at, static_cast<std::size_t>(length));
    at += static_cast<std::size_t>(length);
    // Written in byte order, each path once: anything else was not written by this program.
    if (!refusals.empty() && refusals.rbegin()->first >= path) return std::nullopt;
    refusals.emplace_hint(refusals.end(), std::string(path), refused);
  }
  if (at != covered.size()) return std::nullopt;
  return refusals;
}

std::optional<RefusedFiles> ReadRefusals(const std::string& path, std::uint64_t max_bytes) {
  try {
    InputFile file(path);
    if (file.size() < 0 || static_cast<std::uint64_t>(file.size()) > max_bytes) {
      return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    file.ReadExact(bytes.data(), bytes.size());
    // A file that grew while it was read is not the one that was measured.
    char extra = 0;
    if (file.ReadSome(&extra, 1) != 0) return std::nullopt;
    return ParseRefusals(bytes);
  } catch (const Error&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace duovex
