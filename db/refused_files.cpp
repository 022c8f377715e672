/*
 * Writes the map of refused files to bytes, reads it back, and decides whether a refusal still
 * applies to a file as it is now. Entries end in a path of varying length, so the parser walks
 * them one after another and checks each length against the bytes left. The format leans on the
 * map's order: the writer emits paths as the map iterates, and the parser insists on that same
 * order.
 */
#include "db/refused_files.h"

#include "db/companion_file.h"

namespace duovex {
namespace {

constexpr std::string_view kMagic = "DVXREFUS";
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kEntryFixedSize = 40;  // before the path's bytes
constexpr std::size_t kTrailerSize = 4;
constexpr std::uint64_t kCutFieldsBit = 1;
constexpr std::uint64_t kExtraFormatsBit = 2;

}  // namespace

bool RefusedStamp::Holds(const FileState& state, bool cut_fields, bool extra) const {
  // The sentinel is tested on its own, so such a stamp fails even against a state carrying the
  // same value.
  return stamp.mtime_ns != kUntrustedTime && stamp.size == state.size &&
         stamp.mtime_ns == state.mtime_ns && stamp.ctime_ns == state.ctime_ns &&
         stamp.inode == state.inode && stamp.cut_fields == cut_fields && extra_formats == extra;
}

std::string FormatRefusals(const RefusedFiles& refusals) {
  std::string out;
  out += kMagic;
  AppendLe(out, kVersion, 4);
  AppendLe(out, kRefusalRules, 4);
  AppendLe(out, refusals.size(), 8);
  for (const auto& [path, refused] : refusals) {
    AppendLe(out, static_cast<std::uint64_t>(refused.stamp.size), 8);
    AppendLe(out, static_cast<std::uint64_t>(refused.stamp.mtime_ns), 8);
    AppendLe(out, static_cast<std::uint64_t>(refused.stamp.ctime_ns), 8);
    AppendLe(out, refused.stamp.inode, 8);
    AppendLe(out,
             (refused.stamp.cut_fields ? kCutFieldsBit : 0) |
                 (refused.extra_formats ? kExtraFormatsBit : 0),
             4);
    AppendLe(out, path.size(), 4);
    out += path;
  }
  // The CRC is computed before the append starts, so it covers everything but itself.
  AppendLe(out, CompanionCrc(out), 4);
  return out;
}

std::optional<RefusedFiles> ParseRefusals(std::string_view bytes) {
  // The smallest file is 28 bytes, a header and trailer without entries; on anything shorter the
  // fixed offsets and the subtraction below would leave the bytes.
  if (bytes.size() < kHeaderSize + kTrailerSize) return std::nullopt;
  if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  if (LeAt(bytes, 8, 4) != kVersion || LeAt(bytes, 12, 4) != kRefusalRules) return std::nullopt;
  const std::string_view covered = bytes.substr(0, bytes.size() - kTrailerSize);
  if (LeAt(bytes, covered.size(), 4) != CompanionCrc(covered)) return std::nullopt;
  // The count is untrusted: every entry it announces must lie within the bytes there.
  const std::uint64_t count = LeAt(bytes, 16, 8);
  // Dividing avoids the overflow that multiplying a huge count by 40 could cause. It is only an
  // upper bound, as paths need room too: 100 bytes of entries let a count of 2 pass, and the loop
  // checks the rest.
  if (count > (covered.size() - kHeaderSize) / kEntryFixedSize) return std::nullopt;
  RefusedFiles refusals;
  std::size_t at = kHeaderSize;
  for (std::uint64_t k = 0; k < count; ++k) {
    if (covered.size() - at < kEntryFixedSize) return std::nullopt;
    RefusedStamp refused;
    refused.stamp.size = static_cast<std::int64_t>(LeAt(bytes, at, 8));
    refused.stamp.mtime_ns = static_cast<std::int64_t>(LeAt(bytes, at + 8, 8));
    refused.stamp.ctime_ns = static_cast<std::int64_t>(LeAt(bytes, at + 16, 8));
    refused.stamp.inode = LeAt(bytes, at + 24, 8);
    const std::uint64_t mode = LeAt(bytes, at + 32, 4);
    const std::uint64_t length = LeAt(bytes, at + 36, 4);
    at += kEntryFixedSize;
    // `at` already stands behind the fixed part and never exceeds `covered.size()`, so the
    // subtraction cannot wrap.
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
    // Strictly ascending paths make the end the right hint and rule out a duplicate that the map
    // would silently drop.
    refusals.emplace_hint(refusals.end(), std::string(path), refused);
  }
  // Bytes left over mean that the count announces fewer entries than the file holds.
  if (at != covered.size()) return std::nullopt;
  return refusals;
}

std::optional<RefusedFiles> ReadRefusals(const std::string& path, std::uint64_t max_bytes) {
  const std::optional<std::string> bytes = ReadCompanionFile(path, max_bytes);
  if (!bytes) return std::nullopt;
  return ParseRefusals(*bytes);
}

}  // namespace duovex
