#include "app/remote_pictures.h"

#include <memory>

#include "bundle/remote_records.h"

namespace duovex {

RemotePicturesAdded AddRemotePictures(WorkingSets& sets, const Database& database,
                                      const Settings& settings) {
  RemotePicturesAdded added;
  if (database.remote_records().empty()) return added;
  std::vector<BundleEntry> entries = RemoteRecordsOf(database, added.problems);
  const bool cut = settings.CutsBorders();
  // The lists stay side by side: entry i of each is file i.
  sets.fingerprints.resize(sets.files.size());
  sets.digests.resize(sets.files.size());
  for (BundleEntry& entry : entries) {
    const std::optional<FingerprintRecord>& record = cut ? entry.cut : entry.plain;
    if (!record) {
      ++added.other_mode;
      continue;
    }
    WorkingFile file{.path = RemotePathOf(entry)};
    added.facts[file.path] = {
        .size = entry.size,
        .content = entry.digests.content ? DigestHex(*entry.digests.content) : std::string()};
    // As a new folder's file: compared with every other file, the other remote ones too (two
    // scanned files are taken as compared before, which these never were here).
    file.SetTag(kTagNew);
    sets.files.push_back(std::move(file));
    sets.fingerprints.push_back(std::make_shared<CompactRecord>(*record));
    sets.digests.push_back(entry.digests);
    ++added.added;
  }
  return added;
}

}  // namespace duovex
