// The import of a large bundle: a tree of N sparse files of 20 KB to 3 MB (a few of 30 MB among
// them; default 100,000 in folders of 1,000 at mixed depths, dated a day back) and a bundle of
// this host holding an entry for each with seeded photo-like records (one in four with both
// modes), as fingerprint --bundle would have written it. Then the import into a fresh database,
// timed in its steps: read and check the bundle, take the entries, commit the database.
//
//   build/bench/bundle_import_bench DIR [--files=N] [--host=NAME]  (another host: remote records)
//
// The whole process is timed the same way by
//   duovex-cli import --quiet --home DIR/home DIR/tree.dvb    (after removing DIR/home)
// Remove DIR afterwards.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/remote_pictures.h"
#include "bundle/bundle_file.h"
#include "bundle/bundle_import.h"
#include "bundle/volume_identity.h"
#include "core/status.h"
#include "db/database.h"
#include "tests/support/recording_observer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

duovex::FingerprintRecord PhotoRecord(std::mt19937& random, std::int64_t size, bool cut) {
  duovex::FingerprintRecord record;
  std::uniform_int_distribution<int> side(600, 4000);
  record.Width = side(random);
  record.Height = record.Width * 3 / 4 + static_cast<int>(random() % 200);
  const int means[3] = {static_cast<int>(random() % 200) + 20,
                        static_cast<int>(random() % 200) + 20,
                        static_cast<int>(random() % 200) + 20};
  for (int column = 0; column < 10; ++column) {
    for (int row = 0; row < 10; ++row) {
      for (int channel = 0; channel < 3; ++channel) {
        record.Cell(column, row, channel) = std::clamp(
            means[channel] + column * 2 - row * 3 + static_cast<int>(random() % 11) - 5, 0, 255);
      }
    }
  }
  record.MeanBlue = means[0];
  record.MeanGreen = means[1];
  record.MeanRed = means[2];
  record.FileSize = static_cast<std::int32_t>(size);
  if (cut) record.CropState = duovex::kCropStateDone;
  return record;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [--files=N] [--host=NAME]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  long files = 100'000;
  std::string host = duovex::HostName();
  for (int i = 2; i < argc; ++i) {
    if (std::strncmp(argv[i], "--files=", 8) == 0) files = std::atol(argv[i] + 8);
    // Another host's bundle: its entries become remote records.
    if (std::strncmp(argv[i], "--host=", 7) == 0) host = argv[i] + 7;
  }
  const std::string root = dir + "/tree";
  const std::string bundle_path = dir + "/tree.dvb";
  std::mt19937 random(20270101);
  duovex::VolumeIdentities volumes;

  auto start = Clock::now();
  std::ofstream bundle(bundle_path, std::ios::binary | std::ios::trunc);
  bundle << duovex::EncodeBundleHeader(std::filesystem::absolute(root).lexically_normal().string());
  const timespec day_back[2] = {{.tv_sec = ::time(nullptr) - 86400, .tv_nsec = 0},
                                {.tv_sec = ::time(nullptr) - 86400, .tv_nsec = 0}};
  for (long i = 0; i < files; ++i) {
    std::string folder = "f";
    folder += std::to_string(i / 1000);
    if (i % 3 == 0) folder += "/deeper";
    std::string relative = folder;
    relative += "/IMG_";
    relative += std::to_string(i);
    relative += i % 7 == 0 ? ".png" : ".jpg";
    const std::string path = root + "/" + relative;
    if (i % 1000 == 0 || i % 3 == 0) std::filesystem::create_directories(root + "/" + folder);
    const std::int64_t size = i % 997 == 0
                                  ? 30'000'000 + static_cast<std::int64_t>(random() % 10'000'000)
                                  : 20'000 + static_cast<std::int64_t>(random() % 3'000'000);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0 || ::futimens(fd, day_back) != 0) {
      std::perror(path.c_str());
      return 1;
    }
    struct stat state {};
    ::fstat(fd, &state);
    ::close(fd);
    duovex::BundleEntry entry;
    entry.host = host;
    entry.volume = volumes.Of(state.st_dev);
    entry.path = relative;
    entry.size = state.st_size;
    entry.mtime_ns = Nanoseconds(state.st_mtim);
    entry.ctime_ns = Nanoseconds(state.st_ctim);
    entry.inode = state.st_ino;
    entry.mode = state.st_mode;
    entry.digests.content = duovex::Digest128{.high = random(), .low = random()};
    entry.digests.pixels = duovex::Digest128{.high = random(), .low = random()};
    entry.plain = PhotoRecord(random, size, false);
    if (i % 4 == 0) entry.cut = PhotoRecord(random, size, true);
    bundle << duovex::EncodeBundleEntry(entry);
  }
  bundle << duovex::EncodeBundleTrailer(static_cast<std::uint64_t>(files), true);
  bundle.close();
  std::printf("made %ld files and a bundle of %.1f MB in %.2f s\n", files,
              static_cast<double>(std::filesystem::file_size(bundle_path)) / 1e6, Seconds(start));

  ::sync();
  duovex::RecordingObserver observer;
  duovex::Status status(observer);
  start = Clock::now();
  const duovex::BundleContents contents = duovex::ReadBundle(bundle_path);
  std::printf("read and check the bundle: %.3f s (%zu entries)\n", Seconds(start),
              contents.entries.size());

  const std::string data = dir + "/bench-home/Data/";
  std::filesystem::remove_all(dir + "/bench-home");
  std::filesystem::create_directories(data);
  duovex::Database database(data);
  database.OpenDatabase();
  start = Clock::now();
  const auto total = Clock::now();
  const duovex::ImportReport report = duovex::ImportBundles(database, {bundle_path}, {}, status);
  std::printf("import into the lists (read included): %.3f s, %llu imported\n", Seconds(start),
              static_cast<unsigned long long>(report.imported));
  start = Clock::now();
  database.CloseDatabase();
  std::printf("commit the database: %.3f s\n", Seconds(start));
  std::printf("import in all: %.3f s\n", Seconds(total));
  const auto expected = static_cast<std::uint64_t>(files);
  if (report.remote > 0) {
    // A scan's share of them: the companion read at the start, the records into the lists.
    start = Clock::now();
    database.OpenDatabase();
    std::printf("open the database with its remote records: %.3f s\n", Seconds(start));
    start = Clock::now();
    duovex::WorkingSets sets;
    const duovex::RemotePicturesAdded added =
        duovex::AddRemotePictures(sets, database, duovex::Settings{});
    std::printf("remote pictures into a scan's lists: %.3f s (%lld)\n", Seconds(start),
                added.added);
    database.CloseDatabase();
    return report.remote == expected ? 0 : 1;
  }
  return report.imported == expected ? 0 : 1;
}
