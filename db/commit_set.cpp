#include "db/commit_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"
#include "db/commit_record.h"
#include "db/commit_recovery.h"

namespace duovex {
namespace {

// Owns the record's descriptor while it is written; removes a record it did not finish.
class RecordWriter {
 public:
  RecordWriter(std::string path, FileStepObserver* steps) : path_(std::move(path)), steps_(steps) {
    // As for the members: whatever lies under the name (a link included) is removed, never
    // followed.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
      throw IoError(errno, path_, "Cannot remove");
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) throw IoError(errno, path_, "Cannot create");
    NoteStep(steps_, FileStep::kCreate, path_);
  }
  ~RecordWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!finished_) ::unlink(path_.c_str());
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void WriteAll(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t written = ::write(fd_, text.data() + done, text.size() - done);
      if (written < 0) {
        if (errno == EINTR) continue;
        throw IoError(errno, path_, "Cannot write");
      }
      done += static_cast<std::size_t>(written);
      NoteStep(steps_, FileStep::kWrite, path_);
    }
    if (::fsync(fd_) != 0) throw IoError(errno, path_, "Cannot flush");
    NoteStep(steps_, FileStep::kSync, path_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw IoError(errno, path_, "Cannot close");
    finished_ = true;
  }

 private:
  std::string path_;
  FileStepObserver* steps_;
  int fd_ = -1;
  bool finished_ = false;
};

}  // namespace

CommitSet::CommitSet(std::string folder, const std::string& record_name, FileStepObserver* steps)
    : folder_(std::move(folder)), record_path_(folder_ + record_name), steps_(steps) {
  // A commit left by a failed rename must end before a member's temporary is written anew,
  // or its record would name a file that no longer holds what it says.
  RecoverCommit(folder_, record_name, {}, steps_);
}

StagedFile& CommitSet::Add(const std::string& name) {
  names_.push_back(name);
  members_.push_back(std::make_unique<StagedFile>(folder_ + name, steps_));
  return *members_.back();
}

void CommitSet::WriteRecord() {
  std::vector<CommitEntry> entries;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    entries.push_back({names_[i], members_[i]->digest()});
  }
  RecordWriter(record_path_, steps_).WriteAll(FormatCommitRecord(entries));
  // The record's name must be on the disk before any member is renamed.
  SyncFolder(folder_, steps_);
}

void CommitSet::Commit() {
  for (const auto& member : members_) member->Finish();
  WriteRecord();
  // Committed: from here on the temporaries belong to the record until the renames are done.
  for (const auto& member : members_) member->Keep();
  for (const auto& member : members_) member->Replace();
  SyncFolder(folder_, steps_);
  if (::unlink(record_path_.c_str()) == 0) NoteStep(steps_, FileStep::kRemove, record_path_);
  // A record that cannot be removed is harmless: every member it names is in place, so the
  // next start only removes it.
}

}  // namespace duovex
