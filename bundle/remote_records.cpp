#include "bundle/remote_records.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/error.h"
#include "core/remote_path.h"

namespace duovex {
namespace {

using RecordKey = std::pair<std::string, std::string>;  // host, path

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

std::string EncodeRemoteRecords(const std::vector<BundleEntry>& entries) {
  if (entries.empty()) return {};
  std::string out = EncodeBundleHeader("/");
  for (const BundleEntry& entry : entries) out += EncodeBundleEntry(entry);
  out += EncodeBundleTrailer(entries.size(), true);
  return out;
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
  std::map<RecordKey, BundleEntry> old_records;
  for (BundleEntry& old : RemoteRecordsOf(database, problems)) {
    RecordKey key{old.host, old.path};
    old_records.insert_or_assign(std::move(key), std::move(old));
  }
  const auto in_renewed_tree = [&](const BundleEntry& entry) {
    return std::any_of(renewal.trees.begin(), renewal.trees.end(),
                       [&](const RemoteRenewal::Tree& tree) {
                         return tree.host == entry.host && IsBelow(entry.path, tree.root);
                       });
  };
  std::map<RecordKey, BundleEntry> result;
  for (const auto& [key, old] : old_records) {
    if (!in_renewed_tree(old)) result.emplace(key, old);
  }
  bool changed = false;
  std::set<RecordKey> brought;
  for (BundleEntry& entry : renewal.entries) {
    RecordKey key{entry.host, entry.path};
    brought.insert(key);
    const auto old = old_records.find(key);
    // An entry whose stamp is that of the record already held reuses the record.
    if (old != old_records.end() && SameStamp(old->second, entry)) {
      ++counts.kept;
      result.insert_or_assign(std::move(key), old->second);
      continue;
    }
    ++counts.renewed;
    changed = true;
    result.insert_or_assign(std::move(key), std::move(entry));
  }
  for (const auto& [key, old] : old_records) {
    if (in_renewed_tree(old) && !brought.contains(key)) {
      ++counts.dropped;
      changed = true;
    }
  }
  if (!changed) return counts;
  std::vector<BundleEntry> entries;
  entries.reserve(result.size());
  for (auto& [key, entry] : result) entries.push_back(std::move(entry));
  database.SetRemoteRecords(EncodeRemoteRecords(entries));
  return counts;
}

}  // namespace duovex
