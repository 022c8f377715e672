/*
 * Keeps one optional verdict per listed row, at the row's index, together with a running count per
 * verdict kind. Rebuild computes both afresh, and Follow applies a single row change to them.
 * Stored verdicts reflect the settings they were computed with, so new settings call for a
 * Rebuild.
 */
#include "results/listed_verdicts.h"

namespace duovex {

void ListedVerdicts::Count(const std::optional<PairVerdict>& verdict, int step) {
  if (verdict) counts_[static_cast<std::size_t>(verdict->kind)] += step;
}

void ListedVerdicts::Rebuild(const WorkingSets& sets, const Settings& settings) {
  verdicts_.clear();
  counts_ = {};
  const int count = sets.rows.Count();
  verdicts_.reserve(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) {
    verdicts_.push_back(VerdictOfRow(sets, settings, row));
    Count(verdicts_.back(), 1);
  }
}

void ListedVerdicts::Follow(const WorkingSets& sets, const Settings& settings, RowsChange change,
                            int row) {
  switch (change) {
    case RowsChange::kReset:
    case RowsChange::kCompacted: Rebuild(sets, settings); return;
    case RowsChange::kRemoved:
      if (row < 0 || static_cast<std::size_t>(row) >= verdicts_.size()) return;
      // The count goes down before the erase, while the verdict still exists. Erasing then moves
      // later verdicts down one index.
      Count(verdicts_[static_cast<std::size_t>(row)], -1);
      verdicts_.erase(verdicts_.begin() + row);
      return;
    case RowsChange::kAppended:
      // Catches up on several rows at once: with 5 verdicts and 8 rows, rows 5, 6 and 7 are added.
      for (int k = static_cast<int>(verdicts_.size()); k < sets.rows.Count(); ++k) {
        verdicts_.push_back(VerdictOfRow(sets, settings, k));
        Count(verdicts_.back(), 1);
      }
      return;
    case RowsChange::kSelected: return;
  }
}

// The pointer leads into the vector, so it must not be kept across a Rebuild or Follow.
const PairVerdict* ListedVerdicts::At(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= verdicts_.size()) return nullptr;
  const std::optional<PairVerdict>& verdict = verdicts_[static_cast<std::size_t>(row)];
  return verdict ? &*verdict : nullptr;
}

std::string VerdictTag(const PairVerdict& verdict) {
  switch (verdict.kind) {
    case VerdictKind::kIdenticalFile: return "identical";
    case VerdictKind::kSamePicture: return "same picture";
    case VerdictKind::kTransformedCopy: return "transformed";
    case VerdictKind::kSimilar:
      // Tests for presence, not value: a difference of 0 with limit 40 reads "similar 0/40".
      return verdict.difference ? "similar " + std::to_string(*verdict.difference) + "/" +
                                      std::to_string(verdict.limit)
                                : std::string("similar");
    case VerdictKind::kSameSizeOnly: return "same size only";
    case VerdictKind::kSameShot: return "same shot";
  }
  return {};
}

}  // namespace duovex
