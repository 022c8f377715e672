#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/error.h"
#include "core/path_parts.h"
#include "results/results_file.h"

namespace duovex {
namespace {

void AppendNumber(std::string& out, std::int32_t value) {
  out += std::to_string(value);
  out += ' ';
}

// Owns a file descriptor of the half-written file; removes that file unless committed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    // O_EXCL on a fresh name: never write into somebody else's file next to the target.
    for (int n = 0; n < 100 && fd_ < 0; ++n) {
      path_ = target + ".part" + std::to_string(n);
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) throw IoError(errno, target, "Cannot create");
    }
    if (fd_ < 0) throw IoError(EEXIST, target, "Cannot create");
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void WriteAll(std::string_view bytes, const std::string& target) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        throw IoError(errno, target, "Cannot write");
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void CommitAs(const std::string& target) {
    if (::fsync(fd_) != 0) throw IoError(errno, target, "Cannot write");
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw IoError(errno, target, "Cannot write");
    if (::rename(path_.c_str(), target.c_str()) != 0) throw IoError(errno, target, "Cannot create");
    committed_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

// Appends the file's bytes to `out`, calling flush(out) after every line or record.
template <typename Flush>
void EmitResultsFile(const WorkingSets& sets, std::string& out, Flush&& flush) {
  if (sets.fingerprints.size() != sets.files.size()) {
    throw Error("The fingerprint list does not match the file list");
  }
  out += std::to_string(sets.files.size()) + " " + std::to_string(sets.pairs.size()) + "\r\n";
  for (const WorkingFile& file : sets.files) {
    // A line end inside a path would shift every later line of the file.
    if (file.path.find_first_of("\r\n") != std::string::npos) {
      throw Error("Cannot store a path with a line end in a results file: " + file.path);
    }
    out += file.path;
    out += "\r\n";
    flush(out);
  }
  for (const RecordPtr& record : sets.fingerprints) {
    if (!record) throw Error("The fingerprint list has an empty entry");
    for (const std::int32_t value : {record->Height, record->Width, record->FileSize,
                                     record->MeanBlue, record->MeanGreen, record->MeanRed}) {
      AppendNumber(out, value);
    }
    for (const std::int32_t cell : record->Cells) AppendNumber(out, cell);
    flush(out);
  }
  for (const PairEntry& pair : sets.pairs) {
    out += std::to_string(pair.first) + " " + std::to_string(pair.second) + "\r\n";
    flush(out);
  }
}

}  // namespace

std::string ForceResultsExtension(std::string_view name) {
  const std::string_view extension = ExtensionOf(name);
  std::string forced(name.substr(0, name.size() - extension.size()));
  forced += ".RSL";
  return forced;
}

std::string FormatResultsFile(const WorkingSets& sets) {
  std::string out;
  EmitResultsFile(sets, out, [](std::string&) {});
  return out;
}

void WriteResultsFile(const std::string& path, const WorkingSets& sets) {
  TemporaryFile file(path);
  std::string buffer;
  // Written in pieces of about a megabyte: a large run's file never has to fit in memory.
  EmitResultsFile(sets, buffer, [&](std::string& pending) {
    if (pending.size() < (1u << 20)) return;
    file.WriteAll(pending, path);
    pending.clear();
  });
  file.WriteAll(buffer, path);
  file.CommitAs(path);
}

}  // namespace duovex
