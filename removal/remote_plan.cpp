/*
 * Collects removals of remote files per host and turns each host's list into a JSON file and a
 * shell script. Add checks a path against the known facts and files it under its host; Write later
 * renders every host with PlanJson and PlanScript and puts each text on the disk through
 * WriteWhole. The script is a header with the plan's own values, the fixed functions of
 * kScriptBody, then one plan_file call per file, so all checking and moving happens when it is
 * run. Text from outside passes through JsonText or ShellQuoted before it enters a plan.
 */
#include "removal/remote_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/error.h"
#include "core/remote_path.h"

namespace duovex {
namespace {

std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Without the cast, a char that is signed would make bytes from 0x80 up negative, and the test
    // for control characters would catch them.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A host name as part of a file name: nothing but letters, digits, '.', '-' and '_', and never
// a name of its own such as "..".
std::string FileNamePart(std::string_view host) {
  // The fixed prefix keeps even ".." from standing alone: it becomes "host-..", and "a/b" becomes
  // "host-a_b".
  std::string part = "host-";
  for (const char c : host) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    part += plain ? c : '_';
  }
  return part;
}

// For "/a/b/c" this tries "/a", then "/a/b", then the whole path. Failures on the way up are
// ignored, since a parent may exist already or be closed to writing; only the last mkdir decides,
// and a folder already there counts as success.
void MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0755);
  }
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    throw IoError(errno, folder, "Cannot create the plan folder");
  }
}

// Written under a temporary name, flushed, then renamed: a plan is whole or absent.
void WriteWhole(const std::string& path, const std::string& text, mode_t mode) {
  const std::string temporary = path + ".tmp";
  ::unlink(temporary.c_str());
  // O_EXCL demands a new file, so a leftover from an interrupted run has to be unlinked first, and
  // a link put at that name is not written through.
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) throw IoError(errno, temporary, "Cannot create");
  for (std::size_t done = 0; done < text.size();) {
    // write may take only part of the text, so the loop goes on from the bytes done; an
    // interrupted call is simply repeated.
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      throw IoError(error, temporary, "Cannot write");
    }
    done += static_cast<std::size_t>(written);
  }
  const bool synced = ::fsync(fd) == 0;
  // Kept before close, which may set errno itself.
  const int error = errno;
  // The order matters: close runs even after a failed fsync, so the descriptor is not leaked, and
  // the rename happens only once both have succeeded. Any failure drops the temporary file and
  // leaves an existing plan at the path as it was.
  if (::close(fd) != 0 || !synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw IoError(synced ? errno : error, path, "Cannot write");
  }
}

// Needs plan_host and plan_name set above it, and the plan_file calls below it. Files keep their
// absolute path under the garbage folder: with "/g", "/a/b.jpg" goes to "/g/a/b.jpg". A link, a
// changed size or digest, an empty digest or a target already taken leaves the file in place and
// raises the count. A wrong host, or no tool to compute digests, ends the script with status 2.
constexpr std::string_view kScriptBody = R"SH(set -u
if [ "$(uname -n)" != "$plan_host" ] && [ "${DUOVEX_PLAN_HOST_CHECK:-1}" != 0 ]; then
  printf '%s\n' "This plan is for host $plan_host, not $(uname -n): nothing was moved." >&2
  exit 2
fi
garbage=${1:-"$HOME/Duovex Garbage/$plan_name"}
moved=0
left=0
same_content() {
  if command -v duovex-cli >/dev/null 2>&1; then
    duovex-cli verify-file "$2" "$3" "$1" >/dev/null 2>&1
  elif command -v xxhsum >/dev/null 2>&1; then
    [ "$(xxhsum -H2 < "$1" | cut -d ' ' -f 1)" = "$3" ]
  else
    printf '%s\n' "Neither duovex-cli nor xxhsum is installed: no file can be checked." >&2
    exit 2
  fi
}
leave() {
  printf 'left in place: %s: %s\n' "$1" "$2" >&2
  left=$((left + 1))
}
plan_file() {
  if [ -L "$1" ] || [ ! -f "$1" ]; then
    leave "$1" "not a regular file"
    return
  fi
  size=$(wc -c < "$1" | tr -d ' ')
  if [ "$size" != "$2" ] || [ -z "$3" ] || ! same_content "$1" "$2" "$3"; then
    leave "$1" "not the file the plan was made for (changed since, or no digest to check)"
    return
  fi
  target=$garbage$1
  if [ -e "$target" ] || [ -L "$target" ]; then
    leave "$1" "the garbage folder already holds $target"
    return
  fi
  if mkdir -p -- "${target%/*}" && mv -- "$1" "$target"; then
    moved=$((moved + 1))
  else
    leave "$1" "it could not be moved"
  fi
}
)SH";

}  // namespace

// Inside single quotes the shell takes every character literally except the quote itself, so that
// one closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::optional<std::string> RemotePlans::Add(const std::string& remote_path,
                                            const std::string& kept) {
  const std::optional<RemotePathParts> parts = SplitRemotePath(remote_path);
  if (!parts) return remote_path + " is not a file of another machine.";
  // Has to come before the lookup below, which dereferences facts_.
  if (!enabled()) {
    return remote_path + " is a file of another machine: it is never removed from here.";
  }
  const auto found = facts_->find(remote_path);
  if (found == facts_->end()) {
    return remote_path + " is a file of another machine whose fingerprint is no longer known: " +
           "no plan can check it, it is not removed.";
  }
  if (found->second.content.empty()) {
    return remote_path + " is a file of another machine whose bundle holds no content digest: " +
           "no plan can check it, it is not removed.";
  }
  // A file named by several rows goes into its plan once.
  if (!planned_.insert(remote_path).second) return std::nullopt;
  // The host's entry is created by its first accepted file, so a refused path leaves no empty plan
  // behind and empty() stays true until something is really planned.
  HostPlan& plan = hosts_[parts->host];
  plan.host = parts->host;
  plan.files.push_back({.path = parts->path,
                        .size = found->second.size,
                        .content = found->second.content,
                        .kept = kept});
  return std::nullopt;
}

std::string PlanJson(const HostPlan& plan, const std::string& made) {
  std::string out = "{\n  \"plan\": \"removal of duplicates\",\n  \"version\": 1,\n  \"host\": " +
                    JsonText(plan.host) + ",\n  \"made\": " + JsonText(made) + ",\n  \"files\": [";
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    const RemoteRemoval& file = plan.files[i];
    // The separator goes before each entry, so no comma follows the last one; an empty list closes
    // on the same line as "files": [].
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"path\": " + JsonText(file.path) + ", \"size\": " + std::to_string(file.size) +
           ", \"content_xxh3_128\": " + JsonText(file.content) +
           ", \"kept\": " + JsonText(file.kept) + "}";
  }
  return out + (plan.files.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

std::string PlanScript(const HostPlan& plan, const std::string& made, const std::string& name) {
  std::string out = "#!/bin/sh\n# Removal plan for host " + ShellQuoted(plan.host) + ", made " +
                    made + ": " + std::to_string(plan.files.size()) +
                    " files.\n"
                    "# Run it there: sh " +
                    ShellQuoted(name + ".sh") +
                    " [GARBAGE_FOLDER]\n"
                    "# Each file is moved below the garbage folder (default: \"$HOME/Duovex "
                    "Garbage/<plan>\"), keeping its path,\n"
                    "# only while its size and content digest (XXH3-128, checked with "
                    "duovex-cli verify-file or xxhsum -H2)\n"
                    "# are those the plan was made for; any other file stays and is named.\n"
                    "plan_host=" +
                    ShellQuoted(plan.host) + "\nplan_name=" + ShellQuoted(name) + "\n";
  out += kScriptBody;
  for (const RemoteRemoval& file : plan.files) {
    // The digest is checked hexadecimal text; anything else would reach the shell as a word.
    const bool hex = file.content.find_first_not_of("0123456789abcdef") == std::string::npos;
    // A digest with any other character is passed as an empty word, which plan_file answers by
    // leaving the file in place.
    out += "plan_file " + ShellQuoted(file.path) + " " + std::to_string(file.size) + " " +
           ShellQuoted(hex ? file.content : std::string()) + "\n";
  }
  // The last test sets the exit status: 0 when every file was moved, 1 when at least one was left.
  out +=
      "printf '%s\\n' \"Moved $moved files to $garbage; $left left in place.\"\n"
      "[ \"$left\" -eq 0 ]\n";
  return out;
}

// Leaves the collected plans as they are, so a second call would write them again;
// RemovalAction::FinishPlans puts a fresh object in place after a successful call. If a host's
// file fails, the plans of the hosts before it stay on the disk.
std::vector<WrittenPlan> RemotePlans::Write(const std::string& stamp, std::int64_t action) const {
  std::vector<WrittenPlan> written;
  if (hosts_.empty()) return written;
  MakeFolders(folder_);
  std::string when;
  // Colons are replaced in the file name only: 10:20:30 becomes 10-20-30 there, while the plan
  // texts get the stamp unchanged.
  for (const char c : stamp) when += c == ':' ? '-' : c;
  for (const auto& [host, plan] : hosts_) {
    const std::string name = FileNamePart(host) + "-" + when + "-" + std::to_string(action);
    const std::string base = (folder_.ends_with('/') ? folder_ : folder_ + "/") + name;
    // The JSON goes first, so a failure there leaves no new script for this host.
    WriteWhole(base + ".json", PlanJson(plan, stamp), 0644);
    WriteWhole(base + ".sh", PlanScript(plan, stamp, name), 0755);
    written.push_back(
        {.host = host, .json = base + ".json", .script = base + ".sh", .files = plan.files.size()});
  }
  return written;
}

}  // namespace duovex
