#pragma once
// Removals of other machines' files ("host:/path"), which this machine never touches: each
// becomes a line of that host's removal plan. At the end of the action every host's plan is
// written to the plan folder as a JSON file and a POSIX shell script to run there; the script
// moves each file into a garbage folder on that host only while its size and content digest are
// still those the plan was made for, and leaves any other file alone.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace duovex {

// What a plan must check of a remote file before it goes: from the bundle it was fingerprinted
// from.
struct RemoteFileFacts {
  std::int64_t size = 0;
  std::string content;  // the content digest, 32 hex digits; empty when the bundle lacked it
};
// By "host:/path".
using RemoteFacts = std::map<std::string, RemoteFileFacts, std::less<>>;

struct RemoteRemoval {
  std::string path;  // absolute on its host
  std::int64_t size = 0;
  std::string content;
  std::string kept;  // the file whose duplicate it is, as this machine names it
};

struct HostPlan {
  std::string host;
  std::vector<RemoteRemoval> files;
};

// The plan files of one host, as written.
struct WrittenPlan {
  std::string host;
  std::string json;
  std::string script;
  std::size_t files = 0;
};

class RemotePlans {
 public:
  RemotePlans(std::string folder, const RemoteFacts* facts)
      : folder_(std::move(folder)), facts_(facts) {}

  bool enabled() const { return !folder_.empty() && facts_ != nullptr; }
  // Adds the file to its host's plan; nullopt when added, else why it cannot be.
  std::optional<std::string> Add(const std::string& remote_path, const std::string& kept);
  bool empty() const { return hosts_.empty(); }
  // Writes every host's plan under a name made of the host, `stamp` and `action`; throws Error
  // when a file cannot be written.
  std::vector<WrittenPlan> Write(const std::string& stamp, std::int64_t action) const;

 private:
  std::string folder_;
  const RemoteFacts* facts_;
  std::map<std::string, HostPlan> hosts_;
  std::set<std::string> planned_;
};

// The texts of one plan (exposed for the tests).
std::string PlanJson(const HostPlan& plan, const std::string& made);
std::string PlanScript(const HostPlan& plan, const std::string& made, const std::string& name);
// A word of the shell that stands for `text` exactly, whatever bytes it holds.
std::string ShellQuoted(std::string_view text);

}  // namespace duovex
