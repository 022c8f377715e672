#pragma once
// A look at a HEIF file's item boxes before libheif decodes anything: a grid picture whose tiles
// name the same coded tile again and again declares a huge picture that a few hundred bytes
// fill, and libheif would allocate and compose all of it. Each coded tile counts once, so a
// grid that shows any tile twice (the same item, or items whose data lies in the same place)
// is refused.

#include <cstdint>
#include <span>
#include <string>

namespace duovex {

// Throws FormatError naming `name` when the primary item of the HEIF file in `data` is a grid
// whose tiles repeat coded data. Anything it cannot follow is left to libheif.
void CheckHeifGridTiles(std::span<const std::uint8_t> data, const std::string& name);

}  // namespace duovex
