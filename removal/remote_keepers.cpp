/*
 * Decides from two paths whether an automatic removal must leave a file alone, then gathers those
 * verdicts and words them for the user. The result of RemoteHoldOf goes into Hold, and Add merges
 * the holds of several groups. Local files sit in a map by list index, remote ones only in running
 * counts, so just the local ones can be named later. Summary and question share one builder of
 * sentences, Parts.
 */
#include "removal/remote_keepers.h"

#include "core/remote_path.h"

namespace duovex {
namespace {

std::string CountOf(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The sentences without their joints: "N files kept: ...", "M pairs of two remote files kept".
std::vector<std::string> Parts(const RemoteHolds& holds, bool future) {
  const char* kept = future ? " will be kept" : " kept";
  std::vector<std::string> parts;
  if (holds.local_files() > 0) {
    parts.push_back(CountOf(holds.local_files(), "file", "files") + kept +
                    (holds.local_files() == 1 ? ": its only better copy is on another machine"
                                              : ": their only better copy is on another machine"));
  }
  if (holds.remote_pairs() > 0) {
    parts.push_back(
        CountOf(holds.remote_pairs(), "pair of two remote files", "pairs of two remote files") +
        kept);
  }
  if (holds.remote_files() > 0) {
    parts.push_back(CountOf(holds.remote_files(), "remote file", "remote files") + kept +
                    (holds.remote_files() == 1 ? ": its better copy is remote too"
                                               : ": their better copy is remote too"));
  }
  return parts;
}

}  // namespace

RemoteHold RemoteHoldOf(const std::string& victim, const std::string& kept,
                        bool trust_remote_keepers) {
  if (!IsRemotePath(kept)) return RemoteHold::kNone;
  // Tested before the trust setting, so trust_remote_keepers lifts the hold of a local victim
  // only: two remote paths give kBothRemote either way.
  if (IsRemotePath(victim)) return RemoteHold::kBothRemote;
  return trust_remote_keepers ? RemoteHold::kNone : RemoteHold::kOnlyRemoteKeeper;
}

void RemoteHolds::Hold(RemoteHold why, std::int32_t file, const std::string& path,
                       const std::string& kept) {
  switch (why) {
    // The first kept partner recorded for an index stays: holding the same file again changes
    // neither the count nor the name.
    case RemoteHold::kOnlyRemoteKeeper: local_.try_emplace(file, path, kept); break;
    case RemoteHold::kBothRemote: ++remote_pairs_; break;
    case RemoteHold::kNone: break;
  }
}

void RemoteHolds::HoldRemoteFile() { ++remote_files_; }

void RemoteHolds::Add(const RemoteHolds& other) {
  // Map insertion skips an index already present, so a file held in both parts counts once and
  // keeps the partner named here; the two counters simply add up.
  local_.insert(other.local_.begin(), other.local_.end());
  remote_pairs_ += other.remote_pairs_;
  remote_files_ += other.remote_files_;
}

std::vector<std::pair<std::string, std::string>> RemoteHolds::LocalFiles() const {
  std::vector<std::pair<std::string, std::string>> files;
  files.reserve(local_.size());
  for (const auto& [file, names] : local_) files.push_back(names);
  return files;
}

std::string RemoteHolds::SummaryText() const {
  std::string text;
  // With 2 local files and 1 pair held, the text starts "; 2 files kept: their only" and ends "; 1
  // pair of two remote files kept".
  for (const std::string& part : Parts(*this, false)) text += "; " + part;
  return text;
}

std::string RemoteHolds::QuestionText() const {
  std::string text;
  for (const std::string& part : Parts(*this, true)) text += " " + part + ".";
  return text;
}

std::vector<std::string> RemoteHolds::Remarks() const {
  std::vector<std::string> lines;
  lines.reserve(local_.size());
  for (const auto& [file, names] : local_) {
    lines.push_back(names.first + " kept: its only better copy is " + names.second);
  }
  return lines;
}

}  // namespace duovex
