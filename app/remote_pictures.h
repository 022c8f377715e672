#pragma once
// The remote records of the database (pictures of other machines, bundle/remote_records.h)
// joining a scan: each becomes a file of the working list named "host:/path", after the local
// files, with the record of the run's cutting mode and the digests its bundle carried. Nothing
// of them is opened: the bundle's fingerprint and digests stand for the file.

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/working_sets.h"
#include "db/database.h"
#include "removal/remote_plan.h"

namespace duovex {

struct RemotePicturesAdded {
  long long added = 0;
  long long other_mode = 0;  // fingerprinted only in the other cutting mode: left out
  std::vector<std::string> problems;
  RemoteFacts facts;  // what a removal plan checks of each
};

RemotePicturesAdded AddRemotePictures(WorkingSets& sets, const Database& database,
                                      const Settings& settings);

}  // namespace duovex
