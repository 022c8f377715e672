#pragma once
// The single steps by which the database files change on disk, and an observer that is told
// of each one as it completes. The program passes no observer; tests pass one that ends the
// process after a chosen step, to play a kill at every point of a save.

#include <string>

namespace duovex {

enum class FileStep {
  kCreate,      // a file was created (empty)
  kWrite,       // one write call put bytes into a file
  kSync,        // a file's content reached the disk (fsync)
  kRename,      // a file took its new name
  kRemove,      // a file was removed
  kSyncFolder,  // a folder's entries reached the disk
};

const char* FileStepName(FileStep step);

class FileStepObserver {
 public:
  virtual ~FileStepObserver() = default;
  // `path` is the file or folder the step acted on (for a rename, the new name).
  virtual void StepDone(FileStep step, const std::string& path) = 0;
};

// Tells the observer, when there is one.
inline void NoteStep(FileStepObserver* observer, FileStep step, const std::string& path) {
  if (observer != nullptr) observer->StepDone(step, path);
}

}  // namespace duovex
