#pragma once
// The compare phase's search over a compact copy of the run: the files in aspect order with
// what the pair test reads (sizes, means, tag, grid packed into bytes) and the index over the
// means. Examining a position finds the same pairs, in the same order, as walking its whole
// aspect window and testing every file within Difference by IsSimilarPair; it touches only the
// index lists near the current file's means and never the toolkit, so positions can be
// examined on several threads at once.

#include <cstdint>
#include <vector>

#include "compare/mean_index.h"
#include "compare/packed_grid.h"
#include "compare/ratio_order.h"
#include "core/settings.h"
#include "core/working_sets.h"

namespace duovex {

class PositionSearch {
 public:
  // Where one thread has got to in each index list. Positions examined with one cursor set must
  // come in ascending order.
  using Cursors = std::vector<std::int32_t>;

  // Takes the comparable files of sets (see IsComparableRecord) in aspect order. Needs
  // settings.Difference >= 0.
  PositionSearch(const WorkingSets& sets, const Settings& settings);

  std::int32_t position_count() const { return static_cast<std::int32_t>(order_.size()); }
  Cursors NewCursors() const;

  // Appends the pairs of position q to pairs: (current file, candidate) by the candidate's red
  // mean, then by file index. matches is scratch space kept by the caller.
  void Examine(std::int32_t q, Cursors& cursors, std::vector<std::uint64_t>& matches,
               std::vector<PairEntry>& pairs) const;

 private:
  struct Facts {
    std::int32_t file_size = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::uint32_t means = 0;  // PackMeans, with the flags below in byte 3
  };
  static constexpr std::uint32_t kScanned = 1u << 24;
  static constexpr std::uint32_t kPacked = 1u << 25;  // the grid fits in bytes
  static constexpr std::uint32_t kMeanBits = 0xFFFFFF;

  std::int32_t WindowEnd(std::int32_t q) const;
  bool IsSimilar(std::int32_t q, std::int32_t c) const;
  const std::uint8_t* Grid(std::int32_t q) const { return grids_[q].data(); }

  const WorkingSets& sets_;
  std::int32_t difference_ = 0;
  std::int64_t grid_limit_ = 0;  // Difference x 100
  double hwmlp_ = 0;
  std::vector<AspectEntry> order_;
  std::vector<Facts> facts_;
  std::vector<PackedGrid> grids_;
  MeanIndex index_;
};

}  // namespace duovex
