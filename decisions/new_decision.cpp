/*
 * Builds a decision from files on disk, reading each one's size and content hash now, so that it
 * can later be matched by content instead of by path. Any file that cannot be read ends the whole
 * call with an exception. The id is not set here; AddDecision gives it.
 */
#include "decisions/new_decision.h"

#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <utility>

#include "core/error.h"
#include "removal/content_hash.h"

namespace duovex {

Decision NewDecision(DecisionKind kind, const std::vector<std::string>& paths, std::string time) {
  Decision decision;
  decision.kind = kind;
  decision.time = std::move(time);
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const std::string& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw IoError(errno, path, "Cannot read");
    // One file named twice (or through a link) is still one file.
    if (!seen.insert({info.st_dev, info.st_ino}).second) continue;
    DecidedFile file{.hash = {}, .size = info.st_size, .path = path};
    if (const int error = HashFileContent(path, file.hash); error != 0) {
      throw IoError(error, path, "Cannot read");
    }
    decision.files.push_back(std::move(file));
  }
  // Counted after repeats are dropped, so two links to one file are not enough.
  if (decision.files.size() < 2) throw Error("A decision needs at least two different files");
  // Matching never lets such a decision cover equal hashes, so it is refused here. "Keep all" may
  // name identical copies.
  if (kind == DecisionKind::kNotDuplicate) {
    for (std::size_t i = 0; i < decision.files.size(); ++i) {
      for (std::size_t j = i + 1; j < decision.files.size(); ++j) {
        if (decision.files[i].hash == decision.files[j].hash) {
          throw Error(decision.files[i].path + " and " + decision.files[j].path +
                      " hold the same bytes: they are duplicates");
        }
      }
    }
  }
  return decision;
}

}  // namespace duovex
