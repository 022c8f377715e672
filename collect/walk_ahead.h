#pragma once
// The folder entries' walks, read ahead on the pool's threads while the calling thread takes
// them in turn. Taking an entry appends, logs and pumps exactly what ScanFolder would, in the
// same order: the threads only list folders (one directory read each, the pictures and the
// subfolders found), and the calling thread replays the one-thread walk over those listings,
// deciding there which folder is read under which path. Where a listing read ahead cannot stand
// in for the one-thread walk's read (the folder was claimed under another path, which only a
// folder reached twice can cause), the calling thread reads that part itself.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "collect/collected_file.h"
#include "collect/folder_reading.h"
#include "core/parallel_work.h"
#include "core/status.h"

namespace duovex {

struct AheadEntry {
  std::string path;
  WalkOptions options;
};

class WalkAhead {
 public:
  // Starts reading every entry's folders at once, the first entry's first; with threads() - 1
  // pool threads, the calling thread reading too while it waits. The threads wait while
  // max_waiting pictures listed are not yet taken: each is held twice until it is, and a tree
  // listed far ahead would cost its whole list again. The folder the replay waits for is
  // always read.
  WalkAhead(ParallelWork& work, std::vector<AheadEntry> entries,
            std::size_t max_waiting = std::size_t{1} << 16);
  // Stops reading ahead and waits for folders being read; those not started are skipped.
  ~WalkAhead();
  WalkAhead(const WalkAhead&) = delete;
  WalkAhead& operator=(const WalkAhead&) = delete;

  // Whether entry `number` was started with this path and these options.
  bool Holds(std::size_t number, const std::string& path, const WalkOptions& options) const;
  // What ScanFolder appends to `files` and logs for entry `number`, pumping messages at every
  // folder and about every 20 ms while it waits for one; throws Cancelled as ScanFolder does,
  // and also while it waits. Each entry is taken once, entries in any order.
  void Take(std::size_t number, Status& status, CollectedFiles& files);

  struct Folder;
  struct Entry;
  struct Shared;

 private:
  std::vector<std::unique_ptr<Entry>> entries_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace duovex
