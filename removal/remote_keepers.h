#pragma once
// The rule automatic removal keeps about other machines' files: a remote record tells what a
// file looked like when its bundle was made, not that it is still there. So Auto Delete and Keep
// best never remove a file of this machine when every file they would keep for it is another
// machine's (unless RemoteKeepers), and never plan away a remote file for another remote one.
// What they leave is counted and named for their message.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace duovex {

enum class RemoteHold {
  kNone,              // the removal may go ahead
  kOnlyRemoteKeeper,  // a local file whose kept partner is remote
  kBothRemote,        // a remote file whose kept partner is remote too
};

// Why removing `victim` for `kept` waits; trust_remote_keepers is RemoteKeepers.
RemoteHold RemoteHoldOf(const std::string& victim, const std::string& kept,
                        bool trust_remote_keepers);

// The files an automatic removal left by the rule, for its question, summary and remarks.
class RemoteHolds {
 public:
  // `file` (a working-list index) stays for `why`; a pair of two remote files counts once per
  // pair, a file once however many pairs hold it.
  void Hold(RemoteHold why, std::int32_t file, const std::string& path, const std::string& kept);
  // A held file that a later pair removed after all (its partner there was local).
  void Removed(std::int32_t file) { local_.erase(file); }
  // Keep best: a remote file of a group whose kept files are all remote.
  void HoldRemoteFile();
  // Adds the holds of another part of the same action (another group).
  void Add(const RemoteHolds& other);

  int local_files() const { return static_cast<int>(local_.size()); }
  int remote_pairs() const { return remote_pairs_; }
  int remote_files() const { return remote_files_; }
  bool empty() const { return local_.empty() && remote_pairs_ == 0 && remote_files_ == 0; }
  // The held local files, in list order, each with the remote file it was a duplicate of.
  std::vector<std::pair<std::string, std::string>> LocalFiles() const;

  // "; N files kept: their only better copy is on another machine; M pairs of two remote files
  // kept", for a summary; empty when nothing was held.
  std::string SummaryText() const;
  // " N files will be kept: their only better copy is on another machine." ..., for a question.
  std::string QuestionText() const;
  // One line per held local file: "PATH kept: its only better copy is HOST:/PATH".
  std::vector<std::string> Remarks() const;

 private:
  std::map<std::int32_t, std::pair<std::string, std::string>> local_;
  int remote_pairs_ = 0;
  int remote_files_ = 0;  // Keep best: remote files of a group whose kept files are all remote
};

}  // namespace duovex
