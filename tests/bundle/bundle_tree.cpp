/*
 * Builds the input of the bundle tests: real JPEG files on disk for making and importing bundles,
 * and a fixed entry in memory for the format tests. Pictures depend only on their seed, so two
 * trees of the same size hold the same pictures.
 */
#include "tests/bundle/bundle_tree.h"

#include <chrono>
#include <filesystem>

#include "core/bitmap.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace duovex::test {
namespace {

// The seed sets both size and colours: seed 7 gives 50 by 37 pixels, seed 50 gives 48 by 38.
std::string Picture(int seed) {
  Bitmap picture(48 + seed % 5, 36 + seed % 3);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      picture.SetPixel(x, y, static_cast<std::uint8_t>((x * (seed + 3)) % 256),
                       static_cast<std::uint8_t>((y * 7 + seed * 31) % 256),
                       static_cast<std::uint8_t>(((x + y) * (seed + 1)) % 256));
    }
  }
  return EncodeJpeg(picture);
}

}  // namespace

void SettleTime(const std::string& path, int minutes_back) {
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes_back));
}

BundleTree::BundleTree(int pictures) {
  root = folder.MakeFolder("pictures");
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  for (int i = 0; i < pictures; ++i) {
    // Every third picture, starting with the first, goes into a subfolder, so relative paths with
    // a slash occur too.
    const std::string name =
        (i % 3 == 0 ? "deep/" : "") + std::string("p") + std::to_string(i) + ".jpg";
    files.push_back(folder.Write("pictures/" + name, Picture(i)));
    SettleTime(files.back());
  }
}

void BundleTree::Rewrite(const std::string& path, int seed) const {
  // TempFolder::Write takes a name relative to its folder, so `path` must lie below it.
  folder.Write(path.substr(folder.path().size()), Picture(seed));
  SettleTime(path, 30);
}

BundleEntry SampleEntry(const std::string& path) {
  BundleEntry entry;
  entry.host = "box";
  entry.volume = "uuid:0a1b-2c3d";
  entry.path = path;
  entry.size = 4321;
  entry.mtime_ns = 1'600'000'000'123'456'789;
  entry.ctime_ns = 1'600'000'001'000'000'000;
  entry.inode = 99;
  entry.mode = 0100644;
  entry.digests = {.content = Digest128{.high = 1, .low = 2}, .pixels = {}};
  FingerprintRecord record;
  record.Width = 40;
  record.Height = 30;
  record.FileSize = 4321;
  for (std::size_t i = 0; i < record.Cells.size(); ++i) record.Cells[i] = static_cast<int>(i);
  entry.plain = record;
  return entry;
}

}  // namespace duovex::test
