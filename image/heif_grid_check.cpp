/*
 * Walks a HEIF file's nested boxes to its primary item and throws when that item is a grid with
 * two tiles that share coded data. BoxesIn splits a byte range into boxes, and the helpers look
 * theirs up by type in the list made from the `meta` box. CheckHeifGridTiles then swaps each tile
 * for its location, so that repeats become equal values. A missing or short box does not throw; it
 * only leaves less to compare.
 */
#include "image/heif_grid_check.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace duovex {
namespace {

struct Box {
  std::string_view type;
  std::span<const std::uint8_t> body;  // after the header
};

// Checks no range itself: the caller must make sure that `at + bytes` lies within `data`. Bytes 01
// 02 give 258, and a width of 0 gives 0.
std::uint64_t BigEndian(std::span<const std::uint8_t> data, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | data[at + static_cast<std::size_t>(i)];
  return value;
}

// The boxes one after another in `data`; stops at the first that does not fit.
std::vector<Box> BoxesIn(std::span<const std::uint8_t> data) {
  std::vector<Box> boxes;
  std::size_t at = 0;
  while (data.size() - at >= 8) {
    std::uint64_t size = BigEndian(data, at, 4);
    std::size_t header = 8;
    if (size == 1) {
      if (data.size() - at < 16) break;
      size = BigEndian(data, at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = data.size() - at;
    }
    // A size below the header's would make the body length wrap, and one past the end would do the
    // same to the loop's subtraction. A box of size 24 at 0 has its 16-byte body at 8, and the
    // next box starts at 24.
    if (size < header || size > data.size() - at) break;
    const auto* type = reinterpret_cast<const char*>(data.data() + at + 4);
    boxes.push_back({std::string_view(type, 4), data.subspan(at + header, size - header)});
    at += size;
  }
  return boxes;
}

// Returns the first match as a copy whose views point into the file's bytes, so it outlives a
// temporary box list.
std::optional<Box> Find(const std::vector<Box>& boxes, std::string_view type) {
  const auto found =
      std::find_if(boxes.begin(), boxes.end(), [&](const Box& box) { return box.type == type; });
  if (found == boxes.end()) return std::nullopt;
  return *found;
}

// A full box's body after its version and flags; nullopt when too short.
std::optional<std::span<const std::uint8_t>> FullBoxBody(const Box& box, int& version) {
  if (box.body.size() < 4) return std::nullopt;
  version = box.body[0];
  return box.body.subspan(4);
}

std::optional<std::uint32_t> PrimaryItem(const std::vector<Box>& meta) {
  const std::optional<Box> pitm = Find(meta, "pitm");
  int version = 0;
  if (!pitm) return std::nullopt;
  const auto body = FullBoxBody(*pitm, version);
  // When the body was too short, `version` is still 0 and this width goes unused, as the next line
  // returns.
  const int bytes = version == 0 ? 2 : 4;
  if (!body || body->size() < static_cast<std::size_t>(bytes)) return std::nullopt;
  return static_cast<std::uint32_t>(BigEndian(*body, 0, bytes));
}

bool IsGrid(const std::vector<Box>& meta, std::uint32_t item) {
  const std::optional<Box> iinf = Find(meta, "iinf");
  int version = 0;
  if (!iinf) return false;
  const auto body = FullBoxBody(*iinf, version);
  const std::size_t count_bytes = version == 0 ? 2 : 4;
  if (!body || body->size() < count_bytes) return false;
  for (const Box& infe : BoxesIn(body->subspan(count_bytes))) {
    int infe_version = 0;
    const auto fields = infe.type == "infe" ? FullBoxBody(infe, infe_version) : std::nullopt;
    if (!fields || infe_version < 2) continue;
    const int id_bytes = infe_version == 2 ? 2 : 4;
    // After the id come a two-byte protection index and the four-letter type, hence 6. In version
    // 2 the type fills bytes 4 to 7.
    if (fields->size() < static_cast<std::size_t>(id_bytes) + 6) continue;
    if (BigEndian(*fields, 0, id_bytes) != item) continue;
    const auto* type = reinterpret_cast<const char*>(fields->data() + id_bytes + 2);
    return std::string_view(type, 4) == "grid";
  }
  return false;
}

// The items `item` names as its tiles (its "dimg" references), in order.
std::vector<std::uint32_t> TilesOf(const std::vector<Box>& meta, std::uint32_t item) {
  std::vector<std::uint32_t> tiles;
  const std::optional<Box> iref = Find(meta, "iref");
  int version = 0;
  if (!iref) return tiles;
  const auto body = FullBoxBody(*iref, version);
  if (!body) return tiles;
  const std::size_t id_bytes = version == 0 ? 2 : 4;
  for (const Box& reference : BoxesIn(*body)) {
    const std::span<const std::uint8_t> fields = reference.body;
    if (reference.type != "dimg" || fields.size() < id_bytes + 2) continue;
    if (BigEndian(fields, 0, static_cast<int>(id_bytes)) != item) continue;
    const std::uint64_t count = BigEndian(fields, id_bytes, 2);
    for (std::uint64_t i = 0; i < count; ++i) {
      // The ids follow a 2-byte count: with 2-byte ids the second tile (i = 1) lies at 2 + 2 + 2 =
      // 6. A list cut short keeps the ids that fit.
      const std::size_t at = id_bytes + 2 + static_cast<std::size_t>(i) * id_bytes;
      if (at + id_bytes > fields.size()) break;
      tiles.push_back(
          static_cast<std::uint32_t>(BigEndian(fields, at, static_cast<int>(id_bytes))));
    }
  }
  return tiles;
}

// Where an item's coded data lies, as its location box says: the construction method and
// every extent's place and length. Two items with the same location hold the same coded tile.
using Location = std::vector<std::uint64_t>;

std::vector<std::pair<std::uint32_t, Location>> Locations(const std::vector<Box>& meta) {
  std::vector<std::pair<std::uint32_t, Location>> locations;
  const std::optional<Box> iloc = Find(meta, "iloc");
  int version = 0;
  if (!iloc) return locations;
  const auto body = FullBoxBody(*iloc, version);
  if (!body || body->size() < 2 || version > 2) return locations;
  const std::span<const std::uint8_t> b = *body;
  const int offset_size = b[0] >> 4;
  const int length_size = b[0] & 0x0F;
  const int base_size = b[1] >> 4;
  const int index_size = version >= 1 ? b[1] & 0x0F : 0;
  std::size_t at = 2;
  auto read = [&](int bytes) -> std::optional<std::uint64_t> {
    // Field sizes come from four bits and may say up to 15, but the result holds 8 bytes. Size 0
    // marks an absent field: it reads as 0 and `at` stays put.
    if (bytes > 8 || b.size() - at < static_cast<std::size_t>(bytes)) return std::nullopt;
    const std::uint64_t value = BigEndian(b, at, bytes);
    at += static_cast<std::size_t>(bytes);
    return value;
  };
  const int id_bytes = version == 2 ? 4 : 2;
  const std::optional<std::uint64_t> count = read(id_bytes);
  for (std::uint64_t i = 0; count && i < *count; ++i) {
    const std::optional<std::uint64_t> item = read(id_bytes);
    const std::optional<std::uint64_t> method = version >= 1 ? read(2) : 0;
    const std::optional<std::uint64_t> reference = read(2);
    const std::optional<std::uint64_t> base = read(base_size);
    const std::optional<std::uint64_t> extents = read(2);
    // A failed read does not move `at`, so the reads after it may hold the wrong bytes; none is
    // used unless all five succeeded.
    if (!item || !method || !reference || !base || !extents) break;
    Location location{*method & 0x0F, *reference};
    for (std::uint64_t e = 0; e < *extents; ++e) {
      if (index_size > 0 && !read(index_size)) return locations;
      const std::optional<std::uint64_t> offset = read(offset_size);
      const std::optional<std::uint64_t> length = read(length_size);
      // The next entry cannot be found once an extent is cut short; the entries completed before
      // it still count.
      if (!offset || !length) return locations;
      // Adding the base makes different splits of one place compare equal: 1000 + 0 and 600 + 400.
      location.push_back(*base + *offset);
      location.push_back(*length);
    }
    locations.emplace_back(static_cast<std::uint32_t>(*item), std::move(location));
  }
  return locations;
}

}  // namespace

void CheckHeifGridTiles(std::span<const std::uint8_t> data, const std::string& name) {
  const std::optional<Box> meta_box = Find(BoxesIn(data), "meta");
  int version = 0;
  if (!meta_box) return;
  const auto meta_body = FullBoxBody(*meta_box, version);
  if (!meta_body) return;
  const std::vector<Box> meta = BoxesIn(*meta_body);
  const std::optional<std::uint32_t> primary = PrimaryItem(meta);
  if (!primary || !IsGrid(meta, *primary)) return;
  // Each tile by its coded data: the item itself, or where its data lies when it has a place.
  const auto locations = Locations(meta);
  std::vector<Location> tiles;
  for (const std::uint32_t tile : TilesOf(meta, *primary)) {
    const auto found = std::find_if(locations.begin(), locations.end(),
                                    [&](const auto& entry) { return entry.first == tile; });
    // A location from the box starts with a method of at most 15, so UINT64_MAX keeps the two
    // sorts apart; these match only when the same item is named twice.
    tiles.push_back(found != locations.end() ? found->second : Location{UINT64_MAX, tile});
  }
  // Sorting puts equal locations side by side, so comparing neighbours finds a repeat.
  std::sort(tiles.begin(), tiles.end());
  if (std::adjacent_find(tiles.begin(), tiles.end()) != tiles.end()) {
    throw FormatError(name + ": damaged HEIF image (a grid shows one coded tile more than once)");
  }
}

}  // namespace duovex
