/*
 * Reads listed local files to fill in missing content digests, and hands a digest out later only
 * while the file still matches its database stamp. CompleteListedContentDigests stores a digest in
 * the working sets first and in the database only after further checks, so the sets may hold
 * digests the database lacks. TrustedContentDigest repeats the record and stamp checks when asked
 * and changes nothing.
 */
#include "results/listed_digests.h"

#include <optional>
#include <string>
#include <vector>

#include "core/remote_path.h"
#include "db/file_size.h"
#include "removal/content_hash.h"

namespace duovex {
namespace {

// Takes exactly 32 lower-case hex digits; upper case or another character gives nothing. The first
// 16 digits fill `high` and the last 16 `low`, at 4 bits a digit.
std::optional<Digest128> ParseHex(const std::string& hex) {
  if (hex.size() != 32) return std::nullopt;
  Digest128 digest;
  for (std::size_t i = 0; i < 32; ++i) {
    const char c = hex[i];
    const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (value < 0) return std::nullopt;
    std::uint64_t& half = i < 16 ? digest.high : digest.low;
    half = half << 4 | static_cast<std::uint64_t>(value);
  }
  return digest;
}

// Size and modification time have to match in either case; change time and inode count only when
// the stamp knows them. A missing stamp or file state fails.
bool StampHolds(const std::optional<FileStamp>& stamp, const std::optional<FileState>& state) {
  if (!stamp || !state || stamp->size != state->size || stamp->mtime_ns != state->mtime_ns) {
    return false;
  }
  return !stamp->KnowsChangeTime() ||
         (stamp->ctime_ns == state->ctime_ns && stamp->inode == state->inode);
}

bool SameState(const std::optional<FileState>& a, const std::optional<FileState>& b) {
  return a && b && a->size == b->size && a->mtime_ns == b->mtime_ns && a->ctime_ns == b->ctime_ns &&
         a->inode == b->inode;
}

}  // namespace

int CompleteListedContentDigests(RunObserver& observer, WorkingSets& sets, Database& database) {
  // Marking the files first means that one listed in several pairs is read once.
  std::vector<bool> listed(sets.files.size(), false);
  for (const PairEntry& pair : sets.pairs) {
    for (const std::int32_t file : {pair.first, pair.second}) {
      if (file >= 0 && static_cast<std::size_t>(file) < listed.size()) listed[file] = true;
    }
  }
  int read = 0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (!listed[i] || (i < sets.digests.size() && sets.digests[i].content)) continue;
    const std::string& path = sets.files[i].path;
    if (IsRemotePath(path)) continue;  // never read here
    // Taken before the read, so that a change during hashing shows when the state is queried
    // again.
    const std::optional<FileState> before = QueryFileState(path);
    std::string hex;
    const int failed = HashFileContent(path, hex);
    observer.ProcessMessages();
    if (failed != 0) continue;
    const std::optional<Digest128> digest = ParseHex(hex);
    if (!digest) continue;
    ++read;
    if (sets.digests.size() < sets.files.size()) sets.digests.resize(sets.files.size());
    sets.digests[i].content = digest;

    const int position = database.FindInDatabase(path);
    if (position == -1 || i >= sets.fingerprints.size() ||
        database.RecordOf(position) != sets.fingerprints[i]) {
      continue;
    }
    // Both checks are needed: the first ties the file as it was before the read to the stamp, the
    // second shows that it did not change meanwhile. If the modification time moves during the
    // read, the digest stays in the sets only.
    if (StampHolds(database.StampOf(position), before) && SameState(before, QueryFileState(path))) {
      database.AddDigests(position, {.content = digest, .pixels = std::nullopt});
    }
  }
  return read;
}

std::optional<Digest128> TrustedContentDigest(const WorkingSets& sets, const Database& database,
                                              std::size_t file) {
  if (file >= sets.digests.size() || !sets.digests[file].content || file >= sets.files.size() ||
      file >= sets.fingerprints.size()) {
    return std::nullopt;
  }
  const std::string& path = sets.files[file].path;
  // Another machine's file is known only by its bundle, whose digest stands for it.
  if (IsRemotePath(path)) return sets.digests[file].content;
  const int position = database.FindInDatabase(path);
  if (position == -1 || database.RecordOf(position) != sets.fingerprints[file] ||
      !StampHolds(database.StampOf(position), QueryFileState(path))) {
    return std::nullopt;
  }
  return sets.digests[file].content;
}

}  // namespace duovex
