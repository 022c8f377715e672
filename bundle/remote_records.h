#pragma once
// The fingerprints of pictures this machine cannot see (another host, a volume not mounted
// here), kept so a scan can compare them with its own. They are stored in the database's
// companion Data/DBase.remote in the layout of a bundle whose root is "/": each entry keeps its
// host, volume, absolute path (without its leading '/'), stamp, digests and records. Read as
// untrusted input, entry by entry, like any bundle.

#include <string>
#include <vector>

#include "bundle/bundle_file.h"
#include "db/database.h"

namespace duovex {

// The database's remote records; a damaged companion yields what can be read, with a line per
// problem.
std::vector<BundleEntry> RemoteRecordsOf(const Database& database,
                                         std::vector<std::string>& problems);
// "host:/path" of a stored remote record.
std::string RemotePathOf(const BundleEntry& stored);
// The entry of a bundle below `root` as a remote record is stored: its path made absolute.
BundleEntry StoredRemoteEntry(const std::string& root, BundleEntry entry);

// What an import brings of other machines' files: the entries, and the trees (host and root)
// that a completed bundle renews as a whole, so files gone from them go from the records too.
struct RemoteRenewal {
  struct Tree {
    std::string host;
    std::string root;
  };
  std::vector<Tree> trees;
  std::vector<BundleEntry> entries;  // stored form
};
struct RemoteMergeCounts {
  std::uint64_t kept = 0;     // an entry the records already held with this stamp and digests
  std::uint64_t renewed = 0;  // added, or replacing an older one
  std::uint64_t dropped = 0;  // records of renewed trees the new bundles no longer hold
};
// Merges into the database's records (its lists change only when something did).
RemoteMergeCounts MergeRemoteRecords(Database& database, RemoteRenewal renewal,
                                     std::vector<std::string>& problems);

}  // namespace duovex
