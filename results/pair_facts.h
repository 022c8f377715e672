#pragma once
// What lets a user judge a pair beyond the two previews: each file's rating, and which of the
// two has the larger file and the larger picture. Read from the working sets after the results
// phase, when every file of a pair holds its rating.

#include <array>
#include <optional>

#include "core/working_sets.h"

namespace duovex {

struct PairFacts {
  std::array<float, 2> rating{};            // first file, second file
  std::array<bool, 2> larger_file{};        // strictly larger FileSize
  std::array<bool, 2> larger_resolution{};  // strictly more pixels (Width x Height)
};

// The facts of the pair in `row`; nothing for a row or a file outside the sets.
std::optional<PairFacts> FactsOfRow(const WorkingSets& sets, int row);

}  // namespace duovex
