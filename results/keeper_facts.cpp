#include "results/keeper_facts.h"

#include <sys/stat.h>

#include "core/regular_file.h"
#include "core/remote_path.h"
#include "image/exif_facts.h"
#include "image/image_kind.h"
#include "image/jpeg_quality.h"

namespace duovex {
namespace {

// The markers before the first scan: quantisation tables and the EXIF block (at most 64 KiB).
constexpr std::size_t kJpegHeadBytes = 256 * 1024;

}  // namespace

int PreferredRank(const std::string& path, const std::vector<std::string>& folders) {
  for (std::size_t i = 0; i < folders.size(); ++i) {
    const std::string& folder = folders[i];
    if (folder.empty()) continue;
    const bool root = folder == "/";
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        (root || path[folder.size()] == '/')) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

const KeeperFacts& KeeperFactsCache::Of(std::int32_t file) {
  if (auto found = facts_.find(file); found != facts_.end()) return found->second;
  KeeperFacts facts;
  const auto index = static_cast<std::size_t>(file);
  if (file >= 0 && index < sets_.files.size()) {
    facts.path = sets_.files[index].path;
    facts.is_protected = action_.HasProtectedFolders() && action_.IsProtected(facts.path);
    facts.preferred_rank = PreferredRank(facts.path, setup_.preferred_folders);
    if (index < sets_.fingerprints.size() && sets_.fingerprints[index]) {
      const CompactRecord& record = *sets_.fingerprints[index];
      facts.width = record.Width;
      facts.height = record.Height;
      facts.pixels = static_cast<std::int64_t>(record.Width) * record.Height;
      facts.size = record.FileSize;
    }
    // Another machine's file is never read here: its record's facts stand for it.
    const bool remote = IsRemotePath(facts.path);
    struct stat state {};
    if (!remote && ::stat(facts.path.c_str(), &state) == 0 && S_ISREG(state.st_mode)) {
      facts.size = state.st_size;
      facts.capture_time = state.st_mtime;
    }
    // One read of the head serves both: the tables and the EXIF block come before the scan.
    ExifFacts exif;
    if (!remote && ImageKindOf(facts.path) == ImageKind::kJpeg) {
      const std::vector<std::uint8_t> head = ReadHeadOrNothing(facts.path, kJpegHeadBytes);
      facts.jpeg_quality = JpegQualityOf(head.data(), head.size());
      exif = ExifFactsOf(head.data(), head.size());
    }
    facts.has_capture_date = exif.has_capture_date;
    facts.has_camera = exif.has_camera;
    facts.has_gps = exif.has_gps;
    if (exif.has_capture_date) facts.capture_time = exif.capture_time;
  }
  return facts_.emplace(file, std::move(facts)).first->second;
}

}  // namespace duovex
