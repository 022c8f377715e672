#include "app/live_limit.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include "app/application.h"
#include "app/decisions.h"
#include "compare/candidate_search.h"
#include "compare/file_contents.h"
#include "core/remote_path.h"
#include "core/thread_count.h"
#include "results/camera_shots.h"
#include "results/listed_digests.h"
#include "results/rating.h"
#include "results/result_rows_view.h"

namespace duovex {
namespace {

using PairKey = std::pair<std::int32_t, std::int32_t>;
PairKey UnorderedKey(const PairEntry& pair) { return std::minmax(pair.first, pair.second); }

// Another machine's file is never looked at here: it stands as its bundle described it.
bool Exists(const std::string& path) {
  if (IsRemotePath(path)) return true;
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The pairs within `limit` a run would still find: a file a removal took (gone from its
// place) is in no pair, and a pair a removal set aside stays aside for the undo.
std::vector<PairEntry> PairsStillThere(const WorkingSets& sets,
                                       const std::vector<LimitCandidate>& candidates,
                                       std::int64_t limit) {
  std::set<PairKey> aside;
  std::vector<bool> gone(sets.files.size(), false);
  std::vector<bool> looked(sets.files.size(), false);
  for (const PairEntry& pair : sets.removed_pairs) {
    aside.insert(UnorderedKey(pair));
    for (const std::int32_t file : {pair.first, pair.second}) {
      const WorkingFile* working = sets.FileAt(file);
      if (working == nullptr || looked[static_cast<std::size_t>(file)]) continue;
      looked[static_cast<std::size_t>(file)] = true;
      gone[static_cast<std::size_t>(file)] = !Exists(working->path);
    }
  }
  std::vector<PairEntry> pairs = PairsWithin(candidates, limit);
  if (aside.empty()) return pairs;
  std::erase_if(pairs, [&](const PairEntry& pair) {
    return gone[static_cast<std::size_t>(pair.first)] ||
           gone[static_cast<std::size_t>(pair.second)] || aside.contains(UnorderedKey(pair));
  });
  return pairs;
}

}  // namespace

void FindPairsOfRun(Application& app) {
  app.live_limit.Clear();
  FindSimilarPairs(app.status, app.sets, app.settings);
  if (app.live_limit.wanted && !app.settings.TolerantMatching) {
    app.live_limit.bound = LooseBound(app.settings.Difference);
  }
}

void SearchLimitCandidates(Application& app) {
  LiveLimit& live = app.live_limit;
  if (!live.Available() || live.searched) return;
  // On the run's own files and records, which a removal leaves in place: the candidates are
  // those the run would have found (PairsStillThere drops what a removal took).
  WorkingSets& sets = app.sets;
  FileContents contents(sets);
  live.candidates = FindLimitCandidates(app.status, sets, app.settings, live.bound,
                                        ThreadCount(app.settings.Threads), contents);
  live.searched = true;
}

void RelistAtLimit(Application& app) {
  LiveLimit& live = app.live_limit;
  if (!live.Available()) return;
  SearchLimitCandidates(app);
  WorkingSets& sets = app.sets;
  const std::int64_t limit = std::clamp<std::int64_t>(app.settings.Difference, 0, live.bound);
  sets.pairs = PairsStillThere(sets, live.candidates, limit);
  // A new list: its RAW and JPEG pairs are told one shot by camera and time afresh, as the
  // results phase tells them, so auto delete and "Keep best" keep them at any limit.
  MarkCameraShots(sets);
  CompleteListedContentDigests(app.observer, sets, app.database);
  SplitDecidedPairs(app);
  // Rated as the results phase rates them, from the tag each file was collected with, and
  // ordered best first the same way (equal ratings keep the search's order).
  for (std::size_t i = 0; i < sets.files.size() && i < sets.fingerprints.size(); ++i) {
    WorkingFile& file = sets.files[i];
    if (sets.fingerprints[i]) {
      file.SetRating(RateFile(file.path, *sets.fingerprints[i],
                              static_cast<std::uint32_t>(file.source), app.settings));
    }
  }
  std::vector<PairEntry> pairs = std::move(sets.pairs);
  for (PairEntry& pair : pairs) {
    if (sets.files[pair.second].Rating() > sets.files[pair.first].Rating()) {
      std::swap(pair.first, pair.second);
    }
  }
  app.last_run.pairs = static_cast<long long>(pairs.size());
  ReplaceListedPairs(app.observer, sets, std::move(pairs));
}

}  // namespace duovex
