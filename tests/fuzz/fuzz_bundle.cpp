// Arbitrary bytes as a bundle: the reader refuses them as a whole, or returns entries that are
// each sound (a path below the root, a sane size, a record); a bundle it reads without a
// problem, written again, gives exactly the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/bundle_file.h"
#include "core/error.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

// All values are fixed, so the seeds come out the same on each run. The plain record is always
// set, which meets the check below that an entry has at least one of plain and cut; `both` fills
// the second as well.
duovex::BundleEntry SeedEntry(const std::string& path, bool both) {
  duovex::BundleEntry entry;
  entry.host = "box";
  entry.volume = "uuid:0a1b-2c3d";
  entry.path = path;
  entry.size = 4321;
  entry.mtime_ns = 1'600'000'000'000'000'000;
  entry.ctime_ns = 1'600'000'001'000'000'000;
  entry.inode = 99;
  entry.mode = 0100644;
  entry.digests.content = duovex::Digest128{.high = 1, .low = 2};
  duovex::FingerprintRecord record;
  record.Width = 40;
  record.Height = 30;
  record.FileSize = 4321;
  for (std::size_t i = 0; i < record.Cells.size(); ++i) record.Cells[i] = static_cast<int>(i);
  entry.plain = record;
  if (both) entry.cut = record;
  return entry;
}

// The trailer carries the number of entries, so it can only be written after the list is known.
// Without it the bytes stop right after the last entry.
std::string Bundle(const std::vector<duovex::BundleEntry>& entries, bool trailer) {
  std::string bytes = duovex::EncodeBundleHeader("/pictures");
  for (const duovex::BundleEntry& entry : entries) bytes += duovex::EncodeBundleEntry(entry);
  if (trailer) bytes += duovex::EncodeBundleTrailer(entries.size(), true);
  return bytes;
}

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  return {
      {"empty", Bundle({}, true)},
      {"one", Bundle({SeedEntry("a/b.jpg", false)}, true)},
      {"two", Bundle({SeedEntry("x.gif", true), SeedEntry("deep/er/y.bmp", false)}, true)},
      {"partial", Bundle({SeedEntry("z.jpg", false)}, false)},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  duovex::BundleContents contents;
  // Only FormatError counts as a refusal; any other exception leaves this function and shows up as
  // a finding.
  try {
    contents = duovex::ParseBundle(bytes, "fuzz");
  } catch (const duovex::FormatError&) {
    return 0;
  }
  std::string again = duovex::EncodeBundleHeader(contents.root);
  for (const duovex::BundleEntry& entry : contents.entries) {
    if (!duovex::PathEscapeReason(entry.path).empty()) std::abort();
    if (entry.size < 0 || entry.size > duovex::kMaxBundleFileSize) std::abort();
    if (!entry.plain && !entry.cut) std::abort();
    again += duovex::EncodeBundleEntry(entry);
  }
  // With a problem reported, the entries may not account for all the input, so the bytes are
  // compared only when there is none. The comparison also demands a single spelling per bundle:
  // input accepted in a second form would be written back differently and abort.
  if (contents.problems.empty()) {
    again += duovex::EncodeBundleTrailer(contents.entries.size(), contents.complete);
    if (again != bytes) std::abort();
  }
  return 0;
}
