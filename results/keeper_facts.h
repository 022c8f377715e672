#pragma once
// The facts the keeper rules compare, gathered from the working sets and the files themselves
// (size, modification time, JPEG quality, EXIF), once per file and only for files a plan looks
// at.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/working_sets.h"
#include "removal/removal.h"
#include "results/keeper_rules.h"

namespace duovex {

// The keeper rules as one run uses them: on or off, the order, the preferred folders (absolute
// paths without a trailing separator, first the most preferred).
struct KeeperSetup {
  bool on = false;
  KeeperRules rules{};
  std::vector<std::string> preferred_folders{};
};

// The index of the first preferred folder `path` lies in (the folder itself or below it); -1.
int PreferredRank(const std::string& path, const std::vector<std::string>& folders);

// Facts of the files of one working list, each read from its file on first use.
class KeeperFactsCache {
 public:
  KeeperFactsCache(const WorkingSets& sets, const RemovalAction& action, const KeeperSetup& setup)
      : sets_(sets), action_(action), setup_(setup) {}

  const KeeperFacts& Of(std::int32_t file);

 private:
  const WorkingSets& sets_;
  const RemovalAction& action_;
  const KeeperSetup& setup_;
  std::map<std::int32_t, KeeperFacts> facts_;
};

}  // namespace duovex
