#pragma once
// Several files in one folder that change as one. Each member is written in full under its
// temporary name and flushed; then a commit record naming every member with its size and
// CRC-32 is flushed; then the members take their final names, the folder is flushed and the
// record goes. A kill before the record is complete leaves the old set (the next start removes
// the temporaries); a kill after it leaves a commit that the next start finishes
// (RecoverCommit). Either way a reader finds the old set or the new one, never a mix.

#include <memory>
#include <string>
#include <vector>

#include "db/file_steps.h"
#include "db/staged_file.h"

namespace duovex {

class CommitSet {
 public:
  // `folder` ends with a separator; `record_name` is the commit record's name in it. A commit
  // that an earlier save of this process could not finish is finished first.
  CommitSet(std::string folder, const std::string& record_name, FileStepObserver* steps);
  CommitSet(const CommitSet&) = delete;
  CommitSet& operator=(const CommitSet&) = delete;

  // A member to write, by its name in the folder; the reference lives as long as the set.
  StagedFile& Add(const std::string& name);
  // Makes the new content of every member final. Throws before the record is on the disk:
  // the old set stays and the temporaries are removed. Throws after it: the temporaries stay
  // for the next start to finish the commit.
  void Commit();

 private:
  void WriteRecord();

  std::string folder_;
  std::string record_path_;
  FileStepObserver* steps_;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<StagedFile>> members_;
};

}  // namespace duovex
