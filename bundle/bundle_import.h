#pragma once
// Bundles into the database. An entry of a file of this host on a volume that is here becomes
// an ordinary record with its stamp, so the next scan reuses it exactly as it reuses a record
// it made itself, and fingerprints the file again once it changes. Nothing is opened or
// decoded: the file's state now is compared with the entry's.
//
// Entries of other hosts or of volumes that are not here become remote records
// (bundle/remote_records.h): a scan compares them as "host:/path", and nothing here ever opens
// or removes those files. A completed bundle renews its host's tree as a whole; a record is
// reused while the new entry's stamp is the one it was made from. The person may vouch that
// another host's files are seen here at the same paths (the nodes of a cluster over a shared
// file system, a NAS mounted where it mounts itself): those entries are taken like this host's,
// still only where the file here has the entry's size, times and inode.

#include <cstdint>
#include <string>
#include <vector>

#include "bundle/remote_records.h"
#include "core/status.h"
#include "db/database.h"

namespace duovex {

struct ImportReport {
  std::uint64_t imported = 0;   // records added or replaced
  std::uint64_t unchanged = 0;  // the database already held the record with this stamp
  std::uint64_t changed = 0;    // the file is no longer as fingerprinted: skipped
  std::uint64_t missing = 0;    // no such file on its volume: skipped
  std::uint64_t remote = 0;     // another host, or a volume that is not here: a remote record
  std::uint64_t repeated = 0;   // a file already taken from an earlier entry: skipped
  RemoteMergeCounts remote_records;
  // Damaged entries, partial bundles, files refused: one line each.
  std::vector<std::string> problems;
};

// Reads every bundle first: one that cannot be read at all (not a bundle, a later version, a
// damaged header) throws Error before the database is touched. Then the entries go into the
// database's lists, which the caller saves in one commit.
struct ImportOptions {
  // Of an entry with both records, the one a scan with this mode reuses.
  bool cut_fields = false;
  // Hosts whose files are this machine's too; "*" stands for every host.
  std::vector<std::string> local_hosts{};
};
ImportReport ImportBundles(Database& database, const std::vector<std::string>& bundle_paths,
                           const ImportOptions& options, Status& status);

}  // namespace duovex
