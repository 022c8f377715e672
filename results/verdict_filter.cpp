#include "results/verdict_filter.h"

#include <sys/stat.h>

#include <set>
#include <tuple>

#include "core/remote_path.h"
#include "results/result_rows_view.h"

namespace duovex {
namespace {

using PairKey = std::tuple<std::int32_t, std::int32_t, std::uint8_t, std::uint8_t>;
PairKey KeyOf(const PairEntry& pair) {
  return {pair.first, pair.second, pair.tolerance, pair.decided};
}

// Another machine's file is never looked at here: it stands as its bundle described it.
bool Exists(const std::string& path) {
  if (IsRemotePath(path)) return true;
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

int ApplyVerdictChoice(RunObserver& observer, WorkingSets& sets, const Settings& settings,
                       const VerdictChoice& chosen, VerdictHold& hold) {
  if (hold.order.empty()) hold.order = sets.pairs;
  std::set<PairKey> listed;
  for (const PairEntry& pair : sets.pairs) listed.insert(KeyOf(pair));
  std::set<PairKey> held;
  for (const PairEntry& pair : hold.held) held.insert(KeyOf(pair));

  // The files of held pairs looked at once each: a held pair whose file is gone stays out.
  std::vector<signed char> present(sets.files.size(), -1);
  const auto is_present = [&](std::int32_t file) {
    const WorkingFile* working = sets.FileAt(file);
    if (working == nullptr) return false;
    signed char& known = present[static_cast<std::size_t>(file)];
    if (known < 0) known = Exists(working->path) ? 1 : 0;
    return known == 1;
  };

  std::vector<PairEntry> all;
  all.reserve(hold.order.size());
  for (const PairEntry& pair : hold.order) {
    const PairKey key = KeyOf(pair);
    if (listed.erase(key) > 0) {
      all.push_back(pair);
    } else if (held.erase(key) > 0) {
      if (is_present(pair.first) && is_present(pair.second)) {
        all.push_back(pair);
      } else {
        sets.removed_pairs.push_back(pair);
      }
    }
  }
  // Listed pairs the order does not know (brought back by an undo after it was taken) keep
  // their place at the end.
  for (const PairEntry& pair : sets.pairs) {
    if (listed.contains(KeyOf(pair))) all.push_back(pair);
  }

  std::vector<PairEntry> shown;
  hold.held.clear();
  for (const PairEntry& pair : all) {
    const bool known =
        sets.RecordAt(pair.first) != nullptr && sets.RecordAt(pair.second) != nullptr;
    if (!known || chosen[static_cast<std::size_t>(VerdictOfPair(sets, settings, pair).kind)]) {
      shown.push_back(pair);
    } else {
      hold.held.push_back(pair);
    }
  }
  if (hold.held.empty()) hold.order.clear();
  ReplaceListedPairs(observer, sets, std::move(shown));
  return static_cast<int>(hold.held.size());
}

}  // namespace duovex
