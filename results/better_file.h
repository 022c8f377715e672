#pragma once
// Why the first file of a pair is the better one, in words a person reads: which part of the
// rating decided (the picture's size, the file's size, the format, the scanned folders'
// bonus) and how the settings weighed it. A pure function of the two files and the settings;
// the ratings themselves come from results/rating.h.

#include <optional>
#include <string>

#include "core/settings.h"
#include "core/working_sets.h"

namespace duovex {

struct RatedFile {
  std::string_view path;
  const CompactRecord& record;
  bool scanned = false;  // from an already scanned folder (the rating's small bonus)
};

// The rule that makes `best` rate at least as high as `other`: "larger picture: 12.2 MP
// against 1.9 MP", "larger file at the same size", "resolution effect 5 favours the larger
// picture: ...", "smaller file preferred by your setting: ...", "equal ratings".
std::string BetterFileRule(const RatedFile& best, const RatedFile& other, const Settings& settings);

// The rule of the pair in `row` after the results phase (its first file is the best);
// nothing for a row or a file outside the sets.
std::optional<std::string> BetterFileRuleOfRow(const WorkingSets& sets, const Settings& settings,
                                               int row);

// A rating as a person reads it, never in exponent notation: whole numbers grouped by
// thousands from 1,000 on ("69,120,000"), otherwise four significant digits ("0.1", "12.35",
// "0.0001234").
std::string RatingText(float rating);

}  // namespace duovex
