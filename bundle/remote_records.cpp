#include "bundle/remote_records.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/error.h"
#include "core/remote_path.h"

namespace duovex {
namespace {

bool SameStamp(const BundleEntry& a, const BundleEntry& b) {
  return a.volume == b.volume && a.size == b.size && a.mtime_ns == b.mtime_ns &&
         a.ctime_ns == b.ctime_ns && a.inode == b.inode && a.digests == b.digests &&
         a.plain.has_value() == b.plain.has_value() && a.cut.has_value() == b.cut.has_value();
}

// Whether the stored path (no leading '/') lies in the tree below the absolute `root`.
bool IsBelow(const std::string& stored_path, const std::string& root) {
  if (root == "/") return true;
  const std::string_view below(root.data() + 1, root.size() - 1);
  return stored_path.size() > below.size() && stored_path.compare(0, below.size(), below) == 0 &&
         stored_path[below.size()] == '/';
}

}  // namespace

std::vector<BundleEntry> RemoteRecordsOf(const Database& database,
                                         std::vector<std::string>& problems) {
  const std::string& bytes = database.remote_records();
  if (bytes.empty()) return {};
  const std::string name = database.data_folder() + kRemoteFileName;
  try {
    BundleContents contents = ParseBundle(bytes, name);
    problems.insert(problems.end(), contents.problems.begin(), contents.problems.end());
    if (contents.root != "/") {
      problems.push_back(name + " is not rooted at '/': its records are ignored");
      return {};
    }
    return std::move(contents.entries);
  } catch (const Error& error) {
    problems.push_back(std::string(error.what()) + ": its records are ignored");
    return {};
  }
}

std::string RemotePathOf(const BundleEntry& stored) {
  return JoinRemotePath(stored.host, "/" + stored.path);
}

BundleEntry StoredRemoteEntry(const std::string& root, BundleEntry entry) {
  if (root != "/") entry.path = root.substr(1) + "/" + entry.path;
  return entry;
}

RemoteMergeCounts MergeRemoteRecords(Database& database, RemoteRenewal renewal,
                                     std::vector<std::string>& problems) {
  RemoteMergeCounts counts;
  // Both sides sorted by host and path, a name given twice kept once (the later entry): the
  // records are then written in one pass over the two, never copied into a third list (an entry
  // holds its records in place, some 2.5 KB).
  const auto by_key = [](const BundleEntry& a, const BundleEntry& b) {
    return std::tie(a.host, a.path) < std::tie(b.host, b.path);
  };
  const auto same_key = [](const BundleEntry& a, const BundleEntry& b) {
    return a.host == b.host && a.path == b.path;
  };
  const auto sorted_unique = [&](std::vector<BundleEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), by_key);
    // Of a run of equal names the last one stays.
    std::reverse(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end(), same_key), entries.end());
    std::reverse(entries.begin(), entries.end());
  };
  std::vector<BundleEntry> old_records = RemoteRecordsOf(database, problems);
  sorted_unique(old_records);
  std::vector<BundleEntry>& brought = renewal.entries;
  sorted_unique(brought);
  const auto in_renewed_tree = [&](const BundleEntry& entry) {
    return std::any_of(renewal.trees.begin(), renewal.trees.end(),
                       [&](const RemoteRenewal::Tree& tree) {
                         return tree.host == entry.host && IsBelow(entry.path, tree.root);
                       });
  };
  std::string out = EncodeBundleHeader("/");
  std::uint64_t written = 0;
  const auto write = [&](const BundleEntry& entry) {
    out += EncodeBundleEntry(entry);
    ++written;
  };
  std::size_t o = 0;
  std::size_t n = 0;
  while (o < old_records.size() || n < brought.size()) {
    const bool take_old =
        n == brought.size() || (o < old_records.size() && by_key(old_records[o], brought[n]));
    const bool take_new =
        o == old_records.size() || (n < brought.size() && by_key(brought[n], old_records[o]));
    if (take_old) {
      // An older record of a renewed tree stays only where a new entry names it again.
      if (in_renewed_tree(old_records[o])) {
        ++counts.dropped;
      } else {
        write(old_records[o]);
      }
      ++o;
    } else if (take_new) {
      ++counts.renewed;
      write(brought[n++]);
    } else if (SameStamp(old_records[o], brought[n])) {
      // An entry whose stamp is that of the record already held reuses the record.
      ++counts.kept;
      write(old_records[o++]);
      ++n;
    } else {
      ++counts.renewed;
      write(brought[n++]);
      ++o;
    }
  }
  if (counts.renewed == 0 && counts.dropped == 0) return counts;
  if (written == 0) {
    database.SetRemoteRecords({});
    return counts;
  }
  out += EncodeBundleTrailer(written, true);
  database.SetRemoteRecords(std::move(out));
  return counts;
}

}  // namespace duovex
