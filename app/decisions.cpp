#include "app/decisions.h"

#include <sys/stat.h>

#include <cerrno>

#include <utility>

#include "compare/file_contents.h"
#include "core/error.h"
#include "decisions/new_decision.h"
#include "removal/local_time.h"

namespace duovex {
namespace {

void Refuse(bool write_refused, const std::string& path) {
  if (write_refused) {
    throw Error(path +
                " could not be read, or was written by a newer version of Duovex: it is "
                "not changed");
  }
}

// The content hash of file `file` of the run, for the decisions. Through FileContents, so each
// file is read at most once however many pairs name it.
std::optional<ContentHash> RunFileHash(const WorkingSets& sets, FileContents& contents,
                                       std::int32_t file) {
  if (file < 0 || static_cast<std::size_t>(file) >= sets.files.size()) return std::nullopt;
  const std::optional<std::string>& key = contents.KeyOf(file);
  return key ? ParseContentHash(*key) : std::nullopt;
}

std::int64_t RunFileSize(const WorkingSets& sets, std::int32_t file) {
  if (file < 0 || static_cast<std::size_t>(file) >= sets.fingerprints.size()) return -1;
  const RecordPtr& record = sets.fingerprints[static_cast<std::size_t>(file)];
  return record ? record->FileSize : -1;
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
    DecisionsRead read;
    try {
      read = ReadDecisions(DecisionsPath(app.data_folder()));
    } catch (const Error& error) {
      read.warnings.emplace_back(error.what());
      read.newer_version = true;
    }
    for (const std::string& warning : read.warnings) app.status.Log(": " + warning);
    state.warnings = read.warnings;
    state.book = std::move(read.book);
    state.write_refused = read.newer_version;
    state.index.reset();
    state.loaded = true;
  }
  return state.book;
}

void ApplyDecisions(Application& app) {
  WorkingSets& sets = app.sets;
  if (sets.pairs.empty()) return;
  DecisionState& state = app.decisions;
  if (LoadedDecisions(app).decisions.empty()) return;
  if (!state.index) state.index = std::make_shared<const DecisionIndex>(state.book);

  FileContents contents(sets);
  const std::vector<std::uint8_t> marks = state.index->Mark(
      sets.pairs, [&](std::int32_t file) { return RunFileSize(sets, file); },
      [&](std::int32_t file) { return RunFileHash(sets, contents, file); });

  std::vector<PairEntry> kept;
  kept.reserve(sets.pairs.size());
  for (std::size_t k = 0; k < sets.pairs.size(); ++k) {
    PairEntry pair = sets.pairs[k];
    pair.decided = marks[k];
    if (pair.decided == 0 || state.show_decided) {
      kept.push_back(pair);
    } else {
      sets.decided_pairs.push_back(pair);
    }
    if (pair.decided != 0) {
      ++(state.show_decided ? app.last_run.decided_shown : app.last_run.decided_hidden);
    }
  }
  sets.pairs = std::move(kept);
  if (app.last_run.decided_hidden > 0) {
    app.status.Log(": " + HiddenByDecisionsText(app.last_run.decided_hidden));
  }
}

void SaveDecisions(Application& app) {
  const std::string path = DecisionsPath(app.data_folder());
  Refuse(app.decisions.write_refused, path);
  WriteDecisions(path, app.decisions.book);
}

std::int64_t DecideOnFiles(Application& app, DecisionKind kind,
                           const std::vector<std::string>& paths) {
  DecisionBook& book = LoadedDecisions(app);
  Refuse(app.decisions.write_refused, DecisionsPath(app.data_folder()));
  const std::size_t before = book.decisions.size();
  const std::int64_t id = AddDecision(book, NewDecision(kind, paths, LocalTimeText()));
  if (book.decisions.size() != before) {
    app.decisions.index.reset();
    SaveDecisions(app);
  }
  return id;
}

DecisionsFile::DecisionsFile(const std::string& data_folder)
    : lock_(data_folder), path_(DecisionsPath(data_folder)), read_(ReadDecisions(path_)) {}

std::int64_t DecisionsFile::Decide(DecisionKind kind, const std::vector<std::string>& paths,
                                   bool& added) {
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
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw IoError(errno, path, "Cannot open");
  DecisionsRead read = ReadDecisions(path);
  if (read.newer_version) throw Error(path + " was written by a newer version of Duovex");
  warnings.insert(warnings.end(), read.warnings.begin(), read.warnings.end());
  return MergeDecisions(book, read.book);
}

}  // namespace duovex
