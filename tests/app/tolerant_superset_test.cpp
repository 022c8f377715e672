// Tolerant matching only adds pairs: on the same files, every pair of a run without it is in
// the list of a run with it. Seeded trees of pictures with their resized, re-encoded, brighter
// and bordered copies, and unrelated pictures among them, are scanned both ways in fresh homes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "app/pipeline.h"
#include "core/bitmap.h"
#include "db/database.h"
#include "tests/app/started_application.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

using PathPair = std::pair<std::string, std::string>;

constexpr int kGroups = 4;

// Smooth colour waves with a few blocks, all placed relative to the size, so the same seed at
// another size is a resized copy of the same picture. With `plain_top` the top part is an
// almost even sky, which border cutting takes for a border to a depth that shifts with the size.
Bitmap WavePicture(std::uint32_t seed, int width, int height, double plain_top = 0) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double frequency[3];
  double phase[3];
  for (int c = 0; c < 3; ++c) {
    frequency[c] = 1.0 + 5.0 * unit(random);
    phase[c] = 6.28 * unit(random);
  }
  struct Block {
    double left, top, right, bottom;
    std::uint8_t colour[3];
  };
  Block blocks[3];
  for (Block& block : blocks) {
    block.left = 0.8 * unit(random);
    block.top = 0.8 * unit(random);
    block.right = block.left + 0.1 + 0.2 * unit(random);
    block.bottom = block.top + 0.1 + 0.2 * unit(random);
    for (std::uint8_t& channel : block.colour) channel = static_cast<std::uint8_t>(random() % 256);
  }
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = (x + 0.5) / width;
      const double v = (y + 0.5) / height;
      std::uint8_t bgr[3];
      for (int c = 0; c < 3; ++c) {
        const double wave = std::sin(frequency[c] * (c == 1 ? v : u + v) + phase[c]);
        bgr[c] = static_cast<std::uint8_t>(std::lround(128 + 100 * wave));
      }
      if (v < plain_top) {
        const auto sky = static_cast<std::uint8_t>(std::lround(200 + 12 * v / plain_top));
        bgr[0] = 235;
        bgr[1] = sky;
        bgr[2] = 150;
      }
      for (const Block& block : blocks) {
        if (v >= plain_top && u >= block.left && u < block.right && v >= block.top &&
            v < block.bottom) {
          std::copy(block.colour, block.colour + 3, bgr);
        }
      }
      picture.SetPixel(x, y, bgr[0], bgr[1], bgr[2]);
    }
  }
  return picture;
}

Bitmap Brighter(const Bitmap& picture, double factor) {
  Bitmap out(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint8_t* p = picture.Pixel(x, y);
      const auto scaled = [&](int c) {
        return static_cast<std::uint8_t>(std::min(255L, std::lround(p[c] * factor)));
      };
      out.SetPixel(x, y, scaled(0), scaled(1), scaled(2));
    }
  }
  return out;
}

// The picture inside a uniform frame of the given widths in pixels, per side.
Bitmap Framed(const Bitmap& picture, int top, int bottom, int left, int right, std::uint8_t grey) {
  Bitmap out(picture.Width() + left + right, picture.Height() + top + bottom);
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, grey, grey, grey);
  }
  for (int y = 0; y < picture.Height(); ++y) {
    std::copy(picture.Row(y), picture.Row(y) + picture.RowBytes(), out.Pixel(left, y + top));
  }
  return out;
}

struct Tree {
  test::TempFolder folder;
  std::string root;
  explicit Tree(std::uint32_t seed) : root(folder.path() + "pics") {
    std::mt19937 random(seed);
    for (int g = 0; g < kGroups; ++g) {
      const std::uint32_t picture_seed = static_cast<std::uint32_t>(random());
      const int width = 200 + static_cast<int>(random() % 300);
      const int height = 150 + static_cast<int>(random() % 250);
      const double plain_top = g % 2 == 0 ? 0.0 : 0.1 + 0.3 * (random() % 100) / 100.0;
      const std::string group = "pics/g" + std::to_string(g) + "/";
      const Bitmap original = WavePicture(picture_seed, width, height, plain_top);
      const std::string original_bytes = test::EncodeJpeg(original, {.quality = 90});
      folder.Write(group + "original.jpg", original_bytes);
      folder.Write(group + "copy.jpg", original_bytes);
      for (const int quality : {95, 75, 50}) {
        folder.Write(group + "q" + std::to_string(quality) + ".jpg",
                     test::EncodeJpeg(original, {.quality = quality}));
      }
      for (const int divisor : {2, 4}) {
        folder.Write(group + "size" + std::to_string(divisor) + ".jpg",
                     test::EncodeJpeg(
                         WavePicture(picture_seed, width / divisor, height / divisor, plain_top),
                         {.quality = 90}));
      }
      folder.Write(group + "bright.jpg",
                   test::EncodeJpeg(Brighter(original, 1.08), {.quality = 90}));
      const auto side = [&] { return static_cast<int>(random() % (width / 7)); };
      const std::uint8_t grey = random() % 2 == 0 ? 255 : 0;
      folder.Write(group + "border.jpg",
                   test::EncodeJpeg(Framed(original, side(), side(), side(), side(), grey),
                                    {.quality = 90}));
    }
  }
};

// The database files a run leaves; a missing one reads as nothing.
using DatabaseFiles = std::map<std::string, std::optional<std::string>>;

struct ScanOutcome {
  std::set<PathPair> pairs;
  DatabaseFiles files;
};

ScanOutcome Scan(const std::string& root, bool tolerant, bool cut_fields) {
  test::StartedApplication f;
  f.app.settings.TolerantMatching = tolerant;
  f.app.settings.CutFields = cut_fields;
  f.app.fresh.Add(root, true);
  EXPECT_EQ(RunScan(f.app), RunOutcome::kCompleted);
  ScanOutcome outcome;
  for (const PairEntry& pair : f.app.sets.pairs) {
    std::string a = f.app.sets.files.at(static_cast<std::size_t>(pair.first)).path;
    std::string b = f.app.sets.files.at(static_cast<std::size_t>(pair.second)).path;
    if (b < a) std::swap(a, b);
    EXPECT_TRUE(outcome.pairs.emplace(a, b).second) << "listed twice: " << a << " and " << b;
  }
  for (const char* name : kCommitMemberNames) {
    const std::string path = f.app.data_folder() + name;
    outcome.files[name] =
        std::filesystem::exists(path) ? std::optional(test::ReadFile(path)) : std::nullopt;
  }
  return outcome;
}

struct ModeCase {
  const char* name;
  bool cut_fields;
};

class TolerantSuperset : public ::testing::TestWithParam<ModeCase> {};

// On the same files, in either border-cutting mode: every pair of the run without tolerant
// matching is in the list of the run with it, the database files but the tolerant records'
// are byte for byte the same.
TEST_P(TolerantSuperset, EveryPairOfTheDefaultRunIsInTheTolerantRun) {
  for (const std::uint32_t seed : {11u, 2027u, 40961u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Tree tree(seed);
    const ScanOutcome plain = Scan(tree.root, false, GetParam().cut_fields);
    const ScanOutcome tolerant = Scan(tree.root, true, GetParam().cut_fields);
    std::cout << GetParam().name << " seed " << seed << ": " << plain.pairs.size() << " pairs, "
              << tolerant.pairs.size() << " with tolerant matching" << std::endl;
    ASSERT_FALSE(plain.pairs.empty());
    for (const PathPair& pair : plain.pairs) {
      EXPECT_TRUE(tolerant.pairs.contains(pair))
          << "lost: " << pair.first << " and " << pair.second;
    }
    // The tolerant pass finds something of its own here (the brighter copies at least), so
    // the two runs did not simply take the same path.
    EXPECT_GT(tolerant.pairs.size(), plain.pairs.size());
    for (const auto& [name, bytes] : plain.files) {
      if (std::string_view(name) == kTolerantFileName) continue;
      EXPECT_EQ(tolerant.files.at(name), bytes) << name << " differs";
    }
    EXPECT_FALSE(plain.files.at(kTolerantFileName).has_value());
    EXPECT_TRUE(tolerant.files.at(kTolerantFileName).has_value());
  }
}

// A copy in a frame at the top and the left (which the border cut takes off at any size) pairs
// only through the border-cut records: the tolerant pass compares those, not the file's own.
TEST(TolerantRecords, AFramedCopyPairsThroughTheBorderCutRecords) {
  test::TempFolder folder;
  const Bitmap original = WavePicture(7, 420, 300);
  folder.Write("pics/original.jpg", test::EncodeJpeg(original, {.quality = 90}));
  folder.Write("pics/framed.jpg",
               test::EncodeJpeg(Framed(original, 60, 0, 50, 0, 255), {.quality = 90}));
  const std::string root = folder.path() + "pics";
  const PathPair framed{root + "/framed.jpg", root + "/original.jpg"};
  EXPECT_FALSE(Scan(root, false, false).pairs.contains(framed));
  EXPECT_TRUE(Scan(root, true, false).pairs.contains(framed));
}

INSTANTIATE_TEST_SUITE_P(Table, TolerantSuperset,
                         ::testing::Values(ModeCase{.name = "CuttingOff", .cut_fields = false},
                                           ModeCase{.name = "CuttingOn", .cut_fields = true}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace duovex
