// Makes the setting of a warm rescan at scale without decoding anything: a tree of N sparse
// files of 20 KB to 3 MB (default 1,000,000 in folders of 1,000, dated a day back) and a home
// folder whose database already holds a record and a trusted stamp for every one of them, as a
// first scan would have left it. The records are seeded photo-like fingerprints (smooth grids with
// noise around varied means and proportions), so the comparison has ordinary work to do; the files
// themselves are never decoded, since their stamps match.
//
//   build-bench/bench/warm_tree_maker DIR [--files=N] [--cut-fields] [--variants]
//
// --cut-fields makes the records and stamps those of a run with Cut Fields on.
//
// --variants makes the tree a warm tolerant run meets. The database holds the records a run
// without tolerant matching stores (uncut unless --cut-fields), and Data/DBase.tolerant holds
// each file's tolerant record, tied to that record and its stamp, written by the database's own
// save. One file in eleven is a copy of an earlier one, mirrored or turned, brighter or darker;
// one in five of those is framed on one side or all four, so its own record shows the frame and
// its tolerant record the picture inside. One JPEG in twenty carries an EXIF orientation.
//
// Then time the rescan as a whole process, for instance
//   duovex-cli scan --quiet --home DIR/home --new DIR/pics [--cut-fields] [--tolerant]
// (a tolerant scan of a --variants tree decodes nothing and changes nothing), and remove DIR
// afterwards.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/fingerprint_record.h"
#include "core/status.h"
#include "db/database.h"
#include "db/file_size.h"
#include "db/loading_phase.h"
#include "tests/support/recording_observer.h"

namespace {

// Means of the cells, rounded, as the fingerprint keeps them.
void SetMeans(duovex::FingerprintRecord& record) {
  std::int64_t totals[3] = {0, 0, 0};
  for (int column = 0; column < duovex::kGridBands; ++column) {
    for (int row = 0; row < duovex::kGridBands; ++row) {
      for (int channel = 0; channel < 3; ++channel)
        totals[channel] += record.Cell(column, row, channel);
    }
  }
  const int cells = duovex::kGridBands * duovex::kGridBands;
  record.MeanBlue = static_cast<std::int32_t>((totals[0] + cells / 2) / cells);
  record.MeanGreen = static_cast<std::int32_t>((totals[1] + cells / 2) / cells);
  record.MeanRed = static_cast<std::int32_t>((totals[2] + cells / 2) / cells);
}

// A fingerprint like a photograph's: a gradient over the grid plus noise around seeded means.
duovex::FingerprintRecord PhotoLikeRecord(std::mt19937& random, std::int32_t file_size,
                                          bool cut_fields) {
  static constexpr int kShapes[][2] = {{4000, 3000}, {3000, 4000}, {1920, 1080},
                                       {800, 600},   {1024, 1024}, {640, 480}};
  const auto& shape = kShapes[random() % std::size(kShapes)];
  duovex::FingerprintRecord record;
  record.Width = shape[0];
  record.Height = shape[1];
  std::uniform_int_distribution<int> base(20, 235);
  std::uniform_int_distribution<int> slope(-6, 6);
  std::uniform_int_distribution<int> noise(-10, 10);
  for (int channel = 0; channel < 3; ++channel) {
    const int start = base(random);
    const int across = slope(random);
    const int down = slope(random);
    for (int column = 0; column < duovex::kGridBands; ++column) {
      for (int row = 0; row < duovex::kGridBands; ++row) {
        const int value = std::clamp(start + across * column + down * row + noise(random), 0, 255);
        record.Cell(column, row, channel) = value;
      }
    }
  }
  SetMeans(record);
  record.FileSize = file_size;
  if (cut_fields) {
    record.CropState = duovex::kCropStateDone;
    record.CropTop = 0;
    record.CropBottom = 1;
    record.CropLeft = 0;
    record.CropRight = 1;
  }
  return record;
}

// The tolerant record of a copy of source, as border cutting leaves it: mirrored, half-turned,
// quarter-turned or as it was, brighter or darker, and one in five framed, on one side or on
// all four (the crop fractions then give the part inside the frame).
duovex::FingerprintRecord VariantOf(const duovex::FingerprintRecord& source, std::mt19937& random,
                                    std::int32_t file_size) {
  constexpr int kLast = duovex::kGridBands - 1;
  duovex::FingerprintRecord copy = source;
  const unsigned kind = random() % 4;
  const double gain = 0.85 + static_cast<double>(random() % 31) / 100.0;
  for (int column = 0; column < duovex::kGridBands; ++column) {
    for (int row = 0; row < duovex::kGridBands; ++row) {
      int from_column = column;
      int from_row = row;
      if (kind == 0) from_column = kLast - column;
      if (kind == 1) from_column = kLast - column, from_row = kLast - row;
      if (kind == 2) from_column = row, from_row = kLast - column;
      for (int channel = 0; channel < 3; ++channel) {
        const int noise = static_cast<int>(random() % 7) - 3;
        const int value = static_cast<int>(source.Cell(from_column, from_row, channel) * gain);
        copy.Cell(column, row, channel) = std::clamp(value + noise, 0, 255);
      }
    }
  }
  if (kind == 2) std::swap(copy.Width, copy.Height);
  SetMeans(copy);
  copy.FileSize = file_size;
  copy.CropState = duovex::kCropStateDone;
  copy.CropTop = 0;
  copy.CropBottom = 1;
  copy.CropLeft = 0;
  copy.CropRight = 1;
  if (random() % 5 == 0) {
    const float border = 0.03f + static_cast<float>(random() % 10) / 100.0f;
    const unsigned side = random() % 5;
    if (side == 0 || side == 4) copy.CropTop = border;
    if (side == 1 || side == 4) copy.CropBottom = 1 - border;
    if (side == 2 || side == 4) copy.CropLeft = border;
    if (side == 3 || side == 4) copy.CropRight = 1 - border;
  }
  return copy;
}

// The record a run without tolerant matching stores for the file whose tolerant record is
// `inside`: the whole picture, so a frame shows as cells of one colour and the picture inside
// is squeezed into the rest; uncut, or with Cut Fields on, cut to nothing (a frame on the far
// sides or on all four is not what that cut removes).
duovex::FingerprintRecord OwnRecordOf(const duovex::FingerprintRecord& inside, std::mt19937& random,
                                      bool cut_fields) {
  duovex::FingerprintRecord own = inside;
  const bool framed =
      inside.CropTop > 0 || inside.CropBottom < 1 || inside.CropLeft > 0 || inside.CropRight < 1;
  if (framed) {
    const int frame = static_cast<int>(random() % 256);
    const float kept_across = inside.CropRight - inside.CropLeft;
    const float kept_down = inside.CropBottom - inside.CropTop;
    for (int column = 0; column < duovex::kGridBands; ++column) {
      for (int row = 0; row < duovex::kGridBands; ++row) {
        const float x = (static_cast<float>(column) + 0.5f) / duovex::kGridBands;
        const float y = (static_cast<float>(row) + 0.5f) / duovex::kGridBands;
        const bool in_frame = x < inside.CropLeft || x > inside.CropRight || y < inside.CropTop ||
                              y > inside.CropBottom;
        const int from_column =
            std::clamp(static_cast<int>((x - inside.CropLeft) / kept_across * duovex::kGridBands),
                       0, duovex::kGridBands - 1);
        const int from_row =
            std::clamp(static_cast<int>((y - inside.CropTop) / kept_down * duovex::kGridBands), 0,
                       duovex::kGridBands - 1);
        for (int channel = 0; channel < 3; ++channel) {
          own.Cell(column, row, channel) =
              in_frame ? frame : inside.Cell(from_column, from_row, channel);
        }
      }
    }
    SetMeans(own);
  }
  own.CropState = cut_fields ? duovex::kCropStateDone : 0;
  own.CropTop = 0;
  own.CropBottom = cut_fields ? 1 : 0;
  own.CropLeft = 0;
  own.CropRight = cut_fields ? 1 : 0;
  return own;
}

// The tolerant record of a file without a frame whose own record is `own`: the same cells,
// with the crop fractions of a cut that found nothing.
duovex::FingerprintRecord UnframedTolerantRecord(const duovex::FingerprintRecord& own) {
  duovex::FingerprintRecord record = own;
  record.CropState = duovex::kCropStateDone;
  record.CropTop = 0;
  record.CropBottom = 1;
  record.CropLeft = 0;
  record.CropRight = 1;
  return record;
}

// The head of a JPEG whose EXIF block gives orientation (1..8): the start marker and an APP1
// segment with one IFD of one entry, little-endian.
std::string JpegHeadWithOrientation(int orientation) {
  const unsigned char tiff[] = {'I',
                                'I',
                                42,
                                0,
                                8,
                                0,
                                0,
                                0,
                                1,
                                0,
                                0x12,
                                0x01,
                                3,
                                0,
                                1,
                                0,
                                0,
                                0,
                                static_cast<unsigned char>(orientation),
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0};
  std::string head = "\xFF\xD8\xFF\xE1";
  const std::size_t length = 2 + 6 + sizeof(tiff);
  head += static_cast<char>(length >> 8);
  head += static_cast<char>(length & 0xFF);
  head.append("Exif\0\0", 6);
  head.append(reinterpret_cast<const char*>(tiff), sizeof(tiff));
  return head;
}

// A sparse file of `size` bytes starting with `bytes`: no two files of the tree have one size,
// as photographs seldom do, so the equal-size shortcut of the comparison stays the exception.
void WriteFile(const std::string& path, const std::string& bytes, off_t size,
               const timespec (&times)[2]) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::ftruncate(fd, size) != 0 || ::futimens(fd, times) != 0 || ::close(fd) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [--files=N] [--cut-fields] [--variants]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  long files = 1'000'000;
  bool cut_fields = false;
  bool variants = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strncmp(argv[i], "--files=", 8) == 0) files = std::atol(argv[i] + 8);
    if (std::strcmp(argv[i], "--cut-fields") == 0) cut_fields = true;
    if (std::strcmp(argv[i], "--variants") == 0) variants = true;
  }
  std::filesystem::create_directories(root + "/home/Data");
  const auto day_ago = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count() -
                       86400;
  const timespec times[2] = {{day_ago, 0}, {day_ago, 0}};

  duovex::RecordingObserver observer;
  duovex::Status status(observer);
  duovex::Database database(root + "/home/Data/");
  database.OpenDatabase();
  // Nothing to read in a new home: this only makes the save write the companion.
  if (variants) database.LoadTolerantRecords();
  std::mt19937 random(2027);
  // The records variants are made of: the first ones, then a sample of all so far.
  constexpr std::size_t kSources = 4096;
  std::vector<duovex::FingerprintRecord> made;
  const std::int64_t now_ns = std::int64_t{day_ago + 86400} * 1'000'000'000;
  for (long i = 0; i < files; ++i) {
    const std::string folder = root + "/pics/f" + std::to_string(i / 1000);
    if (i % 1000 == 0) std::filesystem::create_directories(folder);
    const std::string path = folder + "/p" + std::to_string(i) + (i % 7 == 0 ? ".bmp" : ".jpg");
    // Only the stamps are read on a warm run, and with tolerant matching the heads of the
    // JPEGs, one in twenty of which is stored turned.
    const bool oriented = variants && i % 7 != 0 && random() % 20 == 0;
    const std::string head = oriented ? JpegHeadWithOrientation(static_cast<int>(1 + random() % 8))
                                      : "picture " + std::to_string(i);
    WriteFile(path, head, 20'000 + 3 * static_cast<off_t>(i), times);
    const std::optional<duovex::FileState> state = duovex::QueryFileState(path);
    if (!state) throw std::runtime_error("cannot examine " + path);
    const auto size = static_cast<std::int32_t>(state->size);
    // With variants, one file in eleven is a variant of one made before.
    const bool variant = variants && !made.empty() && random() % 11 == 0;
    duovex::FingerprintRecord tolerant;
    duovex::FingerprintRecord record;
    if (variant) {
      tolerant = VariantOf(made[random() % made.size()], random, size);
      record = OwnRecordOf(tolerant, random, cut_fields);
    } else {
      record = PhotoLikeRecord(random, size, cut_fields);
      tolerant = UnframedTolerantRecord(record);
    }
    if (variants && !variant && made.size() < kSources) made.push_back(tolerant);
    if (variants && !variant && made.size() == kSources) made[random() % kSources] = tolerant;
    database.AppendRecord(path, record, duovex::MakeStamp(*state, cut_fields, now_ns));
    if (variants)
      database.SetTolerantRecord(static_cast<int>(database.index().size()) - 1, tolerant);
  }
  database.AutoSaveDatabase(status);
  database.CloseDatabase();
  std::printf("%ld files under %s/pics, their database in %s/home/Data\n", files, root.c_str(),
              root.c_str());
  return 0;
}
