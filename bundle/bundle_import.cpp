#include "bundle/bundle_import.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <unordered_set>
#include <utility>

#include "bundle/bundle_file.h"
#include "bundle/remote_records.h"
#include "bundle/volume_identity.h"

namespace duovex {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

struct Importer {
  Importer(Database& database, const ImportOptions& options, ImportReport& report)
      : database(database), options(options), report(report) {}

  bool IsLocalHost(const std::string& name) const {
    if (name == host) return true;
    return std::any_of(options.local_hosts.begin(), options.local_hosts.end(),
                       [&](const std::string& local) { return local == "*" || local == name; });
  }

  Database& database;
  const ImportOptions& options;
  ImportReport& report;
  std::string host = HostName();
  VolumeIdentities volumes;
  std::unordered_set<std::string> taken;

  RemoteRenewal renewal;

  // A file this machine cannot see as the entry's: its fingerprint is kept as a remote record.
  // The entry is taken over: a bundle's entries are not looked at again.
  void KeepRemote(const std::string& root, BundleEntry& entry) {
    ++report.remote;
    renewal.entries.push_back(StoredRemoteEntry(root, std::move(entry)));
  }

  void Take(const std::string& root, BundleEntry& entry) {
    if (!IsLocalHost(entry.host)) {
      KeepRemote(root, entry);
      return;
    }
    std::string path = root == "/" ? "/" + entry.path : root + "/" + entry.path;
    struct stat state {};
    if (::stat(path.c_str(), &state) != 0) {
      // Nothing there: either the volume is not mounted (its root is missing or another
      // file system) or the file has gone from it.
      struct stat root_state {};
      const bool volume_here =
          ::stat(root.c_str(), &root_state) == 0 && volumes.Of(root_state.st_dev) == entry.volume;
      if (volume_here) {
        ++report.missing;
      } else {
        KeepRemote(root, entry);
      }
      return;
    }
    // A file on another volume under the same path is still the file of the entry when its
    // size, times and inode all agree (a network file system seen through another device
    // number); any difference makes it another file, or this one changed.
    if (!S_ISREG(state.st_mode) || state.st_size != entry.size ||
        Nanoseconds(state.st_mtim) != entry.mtime_ns ||
        Nanoseconds(state.st_ctim) != entry.ctime_ns || state.st_ino != entry.inode) {
      if (volumes.Of(state.st_dev) == entry.volume) {
        ++report.changed;
      } else {
        KeepRemote(root, entry);
      }
      return;
    }
    if (!IsStorablePath(path)) {
      report.problems.push_back(path + ": a path with CR or LF cannot be stored, skipped");
      return;
    }
    if (!taken.insert(path).second) {
      ++report.repeated;
      return;
    }
    // The record of the mode asked for where the entry has it; else the other one, whose
    // stamp tells a scan in this mode to fingerprint the file again.
    const bool use_cut = options.cut_fields ? entry.cut.has_value() : !entry.plain.has_value();
    const FingerprintRecord& record = use_cut ? *entry.cut : *entry.plain;
    const FileStamp stamp{.size = entry.size,
                          .mtime_ns = entry.mtime_ns,
                          .cut_fields = use_cut,
                          .ctime_ns = entry.ctime_ns,
                          .inode = entry.inode};
    const int known = database.FindInDatabase(path);
    if (known != -1 && database.StampOf(known) == stamp &&
        database.DigestsOf(known) == entry.digests) {
      ++report.unchanged;
      return;
    }
    database.ForgetRefusal(path);
    if (known == -1) {
      database.AppendRecord(path, record, stamp, entry.digests);
    } else {
      database.ReplaceRecord(known, record, stamp, entry.digests);
    }
    ++report.imported;
  }
};

}  // namespace

ImportReport ImportBundles(Database& database, const std::vector<std::string>& bundle_paths,
                           const ImportOptions& options, Status& status) {
  std::vector<BundleContents> bundles;
  bundles.reserve(bundle_paths.size());
  for (const std::string& path : bundle_paths) {
    status.ProcessMessages();
    status.ThrowIfCancelled();
    bundles.push_back(ReadBundle(path));
  }
  ImportReport report;
  Importer importer(database, options, report);
  for (std::size_t i = 0; i < bundles.size(); ++i) {
    BundleContents& bundle = bundles[i];
    report.problems.insert(report.problems.end(), bundle.problems.begin(), bundle.problems.end());
    if (bundle.has_trailer && !bundle.complete) {
      report.problems.push_back(bundle_paths[i] +
                                ": partial, the run that made it was stopped (--resume "
                                "continues it); its entries are imported");
    }
    const std::size_t remote_before = importer.renewal.entries.size();
    for (BundleEntry& entry : bundle.entries) importer.Take(bundle.root, entry);
    bundle.entries = {};
    // A bundle of a run that completed holds the whole tree of each host it names: their
    // older records there that it no longer holds are of files gone since. One shard's bundle
    // holds a slice of it, so it renews nothing: imported one by one, the shards would
    // otherwise drop each other's records.
    if (bundle.has_trailer && bundle.complete && !bundle.one_shard) {
      std::set<std::string> hosts;
      for (std::size_t e = remote_before; e < importer.renewal.entries.size(); ++e) {
        hosts.insert(importer.renewal.entries[e].host);
      }
      for (const std::string& host : hosts) {
        importer.renewal.trees.push_back({.host = host, .root = bundle.root});
      }
    }
  }
  if (!importer.renewal.entries.empty() || !database.remote_records().empty()) {
    report.remote_records =
        MergeRemoteRecords(database, std::move(importer.renewal), report.problems);
  }
  // Appended records sit in the index's unsorted tail, which a lookup does not search: sorted
  // in now, the next scan finds them (as a save in the loading phase sorts its own).
  if (report.imported > 0) {
    const int last = static_cast<int>(database.index().size()) - 1;
    database.SortIndexByName(0, last);
    database.set_last_sorted(last);
  }
  return report;
}

}  // namespace duovex
