/*
 * Connects the stored decisions with a run's pair list and with edits. A run asks RunIndex for
 * just the decisions whose file sizes occur among its pairs, hashes the few files that remain in
 * question and marks or sets aside the covered pairs. An edit goes through LoadedDecisions, which
 * reads the whole book once, and from then on runs use that book too. Both paths share
 * write_refused, which keeps a file that could not be understood from being overwritten.
 * DecisionsFile offers the same edits without an Application and takes the lock itself.
 */
#include "app/decisions.h"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <thread>
#include <unordered_map>
#include <utility>

#include "core/error.h"
#include "core/remote_path.h"
#include "core/thread_count.h"
#include "decisions/decision_match.h"
#include "decisions/new_decision.h"
#include "removal/content_hash.h"
#include "removal/local_time.h"
#include "results/listed_digests.h"

namespace duovex {
namespace {

// Called before a write, and before an edit where possible, so that a refused change does not
// reach the book in memory.
void Refuse(bool write_refused, const std::string& path) {
  if (write_refused) {
    throw Error(path +
                " could not be read, or was written by a newer version of Duovex: it is "
                "not changed");
  }
}

// The content hashes of files of the run (nothing for one that cannot be read), side by side on
// `threads` threads: the digest the run already holds where it still describes the file (the
// same XXH3-128 of the bytes), the file read otherwise.
std::vector<std::optional<ContentHash>> RunFileHashes(const WorkingSets& sets,
                                                      const Database& database,
                                                      const std::vector<std::int32_t>& files,
                                                      int threads) {
  // One slot for each requested file, in the same order. The threads fill separate ranges of it,
  // so they need no lock; a slot left empty means the content is unknown.
  std::vector<std::optional<ContentHash>> hashes(files.size());
  const auto hash_part = [&](std::size_t begin, std::size_t end) {
    std::string hex;
    std::vector<char> buffer;
    for (std::size_t i = begin; i < end; ++i) {
      // A negative index becomes a huge unsigned number here, so the one bounds check below
      // rejects it too.
      const auto file = static_cast<std::size_t>(files[i]);
      if (file >= sets.files.size()) continue;
      if (const std::optional<Digest128> known = TrustedContentDigest(sets, database, file)) {
        hashes[i] = ContentHash{.high = known->high, .low = known->low};
      } else if (HashFileContent(sets.files[file].path, hex, buffer) == 0) {
        hashes[i] = ParseContentHash(hex);
      }
    }
  };
  // A few hundred files per thread at least: below that, starting threads costs more.
  const std::size_t parts = std::clamp<std::size_t>(files.size() / 256, 1, std::max(threads, 1));
  std::vector<std::thread> workers;
  // With 1000 files and 8 threads, parts is 3: the workers take 333 to 665 and 666 to 999, and the
  // calling thread takes 0 to 332 itself. Below 512 files no worker is started.
  for (std::size_t part = 1; part < parts; ++part) {
    workers.emplace_back(hash_part, files.size() * part / parts, files.size() * (part + 1) / parts);
  }
  hash_part(0, files.size() / parts);
  // The workers refer to locals of this function, so all must be joined before it returns.
  for (std::thread& worker : workers) worker.join();
  return hashes;
}

// The size comes from the fingerprint record, not from the disk; -1 stands for a file without a
// record.
std::int64_t RunFileSize(const WorkingSets& sets, std::int32_t file) {
  if (file < 0 || static_cast<std::size_t>(file) >= sets.fingerprints.size()) return -1;
  const RecordPtr& record = sets.fingerprints[static_cast<std::size_t>(file)];
  return record ? record->FileSize : -1;
}

// The warnings of the file, to the operations log and DecisionState::warnings, once a process:
// a run reads only what it needs, and a later edit reads the file whole.
void ReportReadWarnings(Application& app, const std::vector<std::string>& warnings) {
  DecisionState& state = app.decisions;
  // Set by whichever read comes first, a run's scan or a full load; warnings from later reads are
  // dropped.
  if (state.warned) return;
  state.warned = true;
  for (const std::string& warning : warnings) app.status.Log(": " + warning);
  state.warnings = warnings;
}

// The decisions that can matter to the pairs of this run (those naming a file of a size one of
// the pairs' files has): from the decisions once an edit has loaded them, otherwise straight from
// the file, which is read once a run.
DecisionIndex RunIndex(Application& app) {
  std::vector<std::int64_t> sizes;
  for (const PairEntry& pair : app.sets.pairs) {
    for (const std::int32_t file : {pair.first, pair.second}) {
      sizes.push_back(RunFileSize(app.sets, file));
    }
  }
  // Sorted because the filter below uses a binary search, which runs for the sizes the decisions
  // name.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  const auto wanted = [&sizes](std::int64_t size) {
    return std::binary_search(sizes.begin(), sizes.end(), size);
  };
  DecisionState& state = app.decisions;
  // Once loaded, the book in memory is the one edits change, so it is preferred to reading the
  // file again.
  if (state.loaded) return DecisionIndex(state.book, wanted);
  DecisionsScan scan;
  DecisionIndex index;
  try {
    index = DecisionIndex::FromFile(DecisionsPath(app.data_folder()), scan, wanted);
  } catch (const Error& error) {
    // A read failure is handled like a newer version: the run goes on without decisions, and later
    // saves are refused so that the file survives.
    scan.warnings.emplace_back(error.what());
    scan.newer_version = true;
  }
  ReportReadWarnings(app, scan.warnings);
  if (scan.newer_version) state.write_refused = true;
  return index;
}

}  // namespace

std::string DecisionsPath(const std::string& data_folder) {
  return data_folder + kDecisionsFileName;
}

std::string HiddenByDecisionsText(long long pairs) {
  return std::to_string(pairs) + (pairs == 1 ? " pair" : " pairs") + " hidden by your decisions";
}

DecisionBook& LoadedDecisions(Application& app) {
  DecisionState& state = app.decisions;
  if (!state.loaded) {
    // After a failed read the book stays empty and still counts as loaded, so the read is not
    // repeated. write_refused then keeps that empty book from replacing the file.
    DecisionsRead read;
    try {
      read = ReadDecisions(DecisionsPath(app.data_folder()));
    } catch (const Error& error) {
      read.warnings.emplace_back(error.what());
      read.newer_version = true;
    }
    ReportReadWarnings(app, read.warnings);
    state.book = std::move(read.book);
    // Combined with the old value, so that a refusal set by an earlier run is not lifted by a
    // later read.
    state.write_refused = state.write_refused || read.newer_version;
    state.loaded = true;
  }
  return state.book;
}

// Narrows in two steps: sizes pick the files whose content could matter, and only those are hashed
// before the index gives its marks. Callers must accept an empty result, which means that no pair
// is marked.
std::vector<std::uint8_t> MarkDecidedPairs(Application& app) {
  WorkingSets& sets = app.sets;
  if (sets.pairs.empty()) return {};
  const DecisionIndex index = RunIndex(app);
  if (index.Empty()) return {};
  const auto size_of = [&](std::int32_t file) { return RunFileSize(sets, file); };
  const std::vector<std::int32_t> files = index.FilesToHash(sets.pairs, size_of);
  const std::vector<std::optional<ContentHash>> hashes =
      RunFileHashes(sets, app.database, files, ThreadCount(app.settings.Threads));
  // Maps a file index to its slot in hashes. A file that is not in the map answers with no hash,
  // the same as one that could not be read.
  std::unordered_map<std::int32_t, std::size_t> position;
  for (std::size_t i = 0; i < files.size(); ++i) position.emplace(files[i], i);
  return index.Mark(sets.pairs, size_of, [&](std::int32_t file) -> std::optional<ContentHash> {
    const auto at = position.find(file);
    return at == position.end() ? std::nullopt : hashes[at->second];
  });
}

void SplitDecidedPairs(Application& app) {
  WorkingSets& sets = app.sets;
  // Cleared before the early returns, so a list without decisions does not keep the hidden pairs
  // or counts of the one before.
  sets.decided_pairs.clear();
  app.last_run.decided_hidden = 0;
  app.last_run.decided_shown = 0;
  if (sets.pairs.empty()) return;
  DecisionState& state = app.decisions;
  const std::vector<std::uint8_t> marks = MarkDecidedPairs(app);
  if (marks.empty()) return;

  std::vector<PairEntry> kept;
  kept.reserve(sets.pairs.size());
  for (std::size_t k = 0; k < sets.pairs.size(); ++k) {
    PairEntry pair = sets.pairs[k];
    // Marks run parallel to the pairs. The mark is stored on shown and hidden pairs alike, since
    // ShowDecidedPairs relies on it when the switch is turned later.
    pair.decided = marks[k];
    if (pair.decided == 0 || state.show_decided) {
      kept.push_back(pair);
    } else {
      sets.decided_pairs.push_back(pair);
    }
    if (pair.decided != 0) {
      // The switch does not change within the loop, so at most one of the two counts is above 0
      // for a list.
      ++(state.show_decided ? app.last_run.decided_shown : app.last_run.decided_hidden);
    }
  }
  sets.pairs = std::move(kept);
}

void ApplyDecisions(Application& app) {
  SplitDecidedPairs(app);
  if (app.last_run.decided_hidden > 0) {
    app.status.Log(": " + HiddenByDecisionsText(app.last_run.decided_hidden));
  }
}

int FollowDecidedFiles(Application& app) {
  const WorkingSets& sets = app.sets;
  // Content digest (as the file writes it) -> the first path of a listed file holding it.
  std::unordered_map<std::string, std::string> seen_at;
  for (const std::vector<PairEntry>* list : {&sets.pairs, &sets.decided_pairs}) {
    for (const PairEntry& pair : *list) {
      for (const std::int32_t file : {pair.first, pair.second}) {
        const auto i = static_cast<std::size_t>(file);
        if (file < 0 || i >= sets.digests.size() || i >= sets.files.size() ||
            !sets.digests[i].content) {
          continue;
        }
        const auto [at, added] =
            seen_at.try_emplace(DigestHex(*sets.digests[i].content), sets.files[i].path);
        // Keeping the path that sorts first makes the result independent of the order of the
        // pairs.
        if (!added && sets.files[i].path < at->second) at->second = sets.files[i].path;
      }
    }
  }
  // Without any known digest the decisions are not even loaded.
  if (seen_at.empty()) return 0;
  int changed = 0;
  for (Decision& decision : LoadedDecisions(app).decisions) {
    for (DecidedFile& file : decision.files) {
      const auto at = seen_at.find(file.hash);
      if (at == seen_at.end() || at->second == file.path) continue;
      // Still where it was (perhaps outside the folders of this run): the stored path holds.
      // Another machine's file is never looked at here.
      if (IsRemotePath(file.path) || IsRemotePath(at->second)) continue;
      struct stat info {};
      // Only type and size are compared; the content at the stored path is not read again.
      if (::stat(file.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          info.st_size == file.size) {
        continue;
      }
      file.path = at->second;
      ++changed;
    }
  }
  // SaveDecisions would throw on a refused file, so the check here lets the new paths stay in
  // memory for display while the file is left alone.
  if (changed > 0 && !app.decisions.write_refused) SaveDecisions(app);
  return changed;
}

void SaveDecisions(Application& app) {
  const std::string path = DecisionsPath(app.data_folder());
  Refuse(app.decisions.write_refused, path);
  WriteDecisions(path, app.decisions.book);
}

std::int64_t DecideOnFiles(Application& app, DecisionKind kind,
                           const std::vector<std::string>& paths) {
  DecisionBook& book = LoadedDecisions(app);
  // Checked before the decision is added, so a refusal leaves the book unchanged.
  Refuse(app.decisions.write_refused, DecisionsPath(app.data_folder()));
  const std::size_t before = book.decisions.size();
  const std::int64_t id = AddDecision(book, NewDecision(kind, paths, LocalTimeText()));
  // AddDecision may return the id of an existing decision; the book's size tells whether there is
  // anything new to write.
  if (book.decisions.size() != before) {
    SaveDecisions(app);
  }
  return id;
}

// Members initialise in declaration order: the lock is taken before the file is read, and path_ is
// ready when read_ uses it. Reordering them in the class would break both.
DecisionsFile::DecisionsFile(const std::string& data_folder)
    : lock_(data_folder), path_(DecisionsPath(data_folder)), read_(ReadDecisions(path_)) {}

std::int64_t DecisionsFile::Decide(DecisionKind kind, const std::vector<std::string>& paths,
                                   bool& added) {
  // Refused before anything is added, so neither the book nor `added` changes when this throws.
  Refuse(read_.newer_version, path_);
  const std::size_t before = read_.book.decisions.size();
  const std::int64_t id = AddDecision(read_.book, NewDecision(kind, paths, LocalTimeText()));
  added = read_.book.decisions.size() != before;
  if (added) Save();
  return id;
}

void DecisionsFile::Save() {
  Refuse(read_.newer_version, path_);
  WriteDecisions(path_, read_.book);
}

void ExportDecisions(const DecisionBook& book, const std::string& path) {
  WriteDecisions(path, book);
}

MergeCounts ImportDecisions(DecisionBook& book, const std::string& path,
                            std::vector<std::string>& warnings) {
  // A missing file is reported as an error here, before the reader is called, so a mistyped path
  // does not pass for an import.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw IoError(errno, path, "Cannot open");
  DecisionsRead read = ReadDecisions(path);
  // Thrown before the caller's warnings or book are touched.
  if (read.newer_version) throw Error(path + " was written by a newer version of Duovex");
  warnings.insert(warnings.end(), read.warnings.begin(), read.warnings.end());
  // Changes only the book in memory; writing it back is left to the caller.
  return MergeDecisions(book, read.book);
}

}  // namespace duovex
