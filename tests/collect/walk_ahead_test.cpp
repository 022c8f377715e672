#include "collect/walk_ahead.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "collect/scan_folder.h"
#include "core/error.h"
#include "core/parallel_work.h"
#include "tests/collect/collect_fixture.h"

namespace duovex {
namespace {

constexpr int kThreadCounts[] = {1, 2, 8};

// Names that need ordering care, and extensions in several letter cases with some that are not
// pictures.
constexpr const char* kNames[] = {"a",   "A",     "b",      "B",        "ab",          "aB",
                                  "a b", "a.b",   "a1",     "a10",      "a2",          "z",
                                  "_",   "-",     "~",      "\xc3\xa4", "\xc3\x84",    "\xff",
                                  "jpg", "x.jpg", "y.JPEG", ".hidden",  "line\nbreak", "cr\rhere"};
constexpr const char* kExtensions[] = {".jpg", ".JPG", ".jpeg", ".bmp",  ".Gif",
                                       ".ico", ".png", ".webp", ".TIFF", ".heic",
                                       ".nef", ".CR2", ".txt",  "",      ".jpg.txt"};

// A run's own observer and status, so that runs side by side are compared whole.
struct Recorder {
  RecordingObserver observer;
  Status status{observer};
  Recorder() {
    status.SetClockText([] { return std::string("T"); });
  }
};

std::string Describe(const CollectedFile& file) {
  return file.path + " tag " + std::to_string(file.tag) + " inode " +
         (file.inode_known ? std::to_string(file.inode_hint) : "-") + (file.is_link ? " link" : "");
}

std::vector<std::string> Described(const CollectedFiles& files) {
  std::vector<std::string> out;
  for (const CollectedFile& file : files) out.push_back(Describe(file));
  return out;
}

// A tree made from a seed: folders to depth four whose names need ordering care (letter case,
// prefixes, bytes above 0x7f, hidden folders, folders named like pictures, line breaks),
// pictures of every extension in several letter cases beside other files, links to pictures and
// to folders (up the walk, sideways, to themselves, into other entries, dangling), and folders
// nobody but the superuser may read. The entries are folders of the tree in the three lists,
// nested and overlapping, with a missing one, a relative one or a file now and then.
class GeneratedTree : public test::FileListFixture {
 protected:
  ~GeneratedTree() override {
    // Readable again, so the temporary folder can be removed.
    for (const std::string& folder : locked_) {
      std::filesystem::permissions(At(folder), std::filesystem::perms::owner_all);
    }
  }

  void Generate(unsigned seed) {
    rng_.seed(seed);
    folders_.clear();
    for (int r = 0; r < 3; ++r) MakeFolder("t/r" + std::to_string(r), 0);
    // Links once every folder exists, so most of them lead somewhere.
    const int links = Pick(12);
    for (int i = 0; i < links; ++i) {
      const std::string& holder = folders_[Pick(static_cast<int>(folders_.size()))];
      const std::string name = holder + "/" + Name() + "-l" + std::to_string(i);
      switch (Pick(6)) {
        case 0: Link("..", name); break;
        case 1: Link(".", name); break;
        case 2: Link("/nowhere/at/all", name); break;
        case 3:
          if (!files_.empty()) Link(At(Any(files_)), name + ".jpg");
          break;
        default: Link(At(Any(folders_)), name); break;
      }
    }
    for (const std::string& folder : folders_) {
      if (folder.size() > 4 && Pick(12) == 0) Lock(folder);
    }
    const int entries = 1 + Pick(6);
    for (int i = 0; i < entries; ++i) {
      FolderList& list = Pick(3) == 0 ? scanned : (Pick(4) == 0 ? excluded : fresh);
      const int kind = Pick(14);
      const std::string path = kind == 0                      ? At("t/missing")
                               : kind == 1                    ? "relative/t"
                               : kind == 2 && !files_.empty() ? At(Any(files_))
                                                              : At(Any(folders_));
      list.Add(path, Pick(4) != 0);
    }
    if (fresh.Count() == 0) fresh.Add(At("t/r0"), true);
  }

  // What the one-thread walk and the walk ahead collect for every entry, with the log.
  void ExpectEveryEntryAsTheOneThreadWalk(int threads, bool backwards,
                                          std::size_t max_waiting = std::size_t{1} << 16) {
    std::vector<AheadEntry> entries;
    for (const FolderList* list : {&fresh, &scanned, &excluded}) {
      for (const FolderEntry& entry : list->entries()) {
        entries.push_back(
            {.path = entry.path, .options = {.include_subfolders = entry.checked, .tag = 3}});
      }
    }
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (backwards) std::reverse(order.begin(), order.end());

    Recorder one, many;
    ParallelWork work(threads);
    WalkAhead ahead(work, entries, max_waiting);
    for (std::size_t number : order) {
      const AheadEntry& entry = entries[number];
      SCOPED_TRACE(entry.path);
      CollectedFiles expected, got;
      ScanFolder(one.status, expected, entry.path, entry.options.include_subfolders, 3);
      ASSERT_TRUE(ahead.Holds(number, entry.path, entry.options));
      ahead.Take(number, many.status, got);
      EXPECT_EQ(Described(got), Described(expected));
    }
    EXPECT_EQ(many.status.log_text(), one.status.log_text());
  }

  std::vector<test::Tagged> RunOn(int threads, std::string& log) {
    Recorder run;
    WorkingSets run_sets;
    MakeFileList(run.status, run_sets, scanned, fresh, excluded, true, true, threads);
    log = run.status.log_text();
    std::vector<test::Tagged> out;
    for (const WorkingFile& file : run_sets.files) out.push_back({file.path, file.Tag()});
    return out;
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  const std::string& Any(const std::vector<std::string>& from) {
    return from[Pick(static_cast<int>(from.size()))];
  }

 private:
  std::string Name() { return kNames[Pick(static_cast<int>(std::size(kNames)))]; }

  void MakeFolder(const std::string& folder, int depth) {
    Folder(folder);
    folders_.push_back(folder);
    const int files = Pick(7);
    for (int i = 0; i < files; ++i) {
      const std::string file = folder + "/" + Name() + std::to_string(Pick(3)) +
                               kExtensions[Pick(static_cast<int>(std::size(kExtensions)))];
      File(file);
      files_.push_back(file);
    }
    if (depth >= 4) return;
    const int subfolders = Pick(depth == 0 ? 5 : 4);
    for (int i = 0; i < subfolders; ++i) {
      const std::string name = folder + "/" + Name();
      if (std::filesystem::exists(At(name))) continue;
      MakeFolder(name, depth + 1);
    }
  }

  void Lock(const std::string& folder) {
    std::filesystem::permissions(At(folder), std::filesystem::perms::none);
    locked_.push_back(folder);
  }

  std::mt19937 rng_;
  std::vector<std::string> folders_, files_, locked_;
};

struct WalkAheadProperty : GeneratedTree, ::testing::WithParamInterface<unsigned> {};

TEST_P(WalkAheadProperty, EveryEntryIsCollectedAndLoggedAsByTheOneThreadWalk) {
  Generate(GetParam());
  for (int threads : kThreadCounts) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ExpectEveryEntryAsTheOneThreadWalk(threads, false);
  }
  SCOPED_TRACE("entries taken last first");
  ExpectEveryEntryAsTheOneThreadWalk(8, true);
  SCOPED_TRACE("threads waiting for the replay after every picture");
  ExpectEveryEntryAsTheOneThreadWalk(8, false, 1);
}

TEST_P(WalkAheadProperty, TheFileListAndItsLogAreThoseOfOneThread) {
  Generate(GetParam());
  std::string one_log;
  const std::vector<test::Tagged> one = RunOn(1, one_log);
  for (int threads : {2, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::string log;
    EXPECT_EQ(RunOn(threads, log), one);
    EXPECT_EQ(log, one_log);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, WalkAheadProperty, ::testing::Range(1u, 41u));

struct WalkAheadTest : test::FileListFixture {
  WalkAheadTest() {
    for (int f = 0; f < 6; ++f) {
      for (int s = 0; s < 4; ++s) {
        File("p/f" + std::to_string(f) + "/s" + std::to_string(s) + "/a.jpg");
      }
    }
  }
};

// The message handler asks to stop at its n-th call: every pump is followed by the check, so the
// walk ends there, whether the call came at a folder or while waiting for one.
TEST_F(WalkAheadTest, AStopEndsTheWalkAtThePumpThatAskedForIt) {
  for (int threads : kThreadCounts) {
    for (int stop_at : {1, 2, 9, 30}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", stop at " + std::to_string(stop_at));
      Recorder run;
      run.observer.on_process_messages = [&] {
        if (run.observer.process_messages_calls == stop_at) run.status.RequestCancel();
      };
      ParallelWork work(threads);
      const WalkOptions options{.include_subfolders = true, .tag = 1};
      WalkAhead ahead(work, {{.path = At("p"), .options = options}});
      CollectedFiles files;
      EXPECT_THROW(ahead.Take(0, run.status, files), Cancelled);
      EXPECT_EQ(run.observer.process_messages_calls, stop_at);
    }
  }
}

TEST_F(WalkAheadTest, AStoppedFileListEndsWithoutCompleting) {
  fresh.Add(At("p"), true);
  fresh.Add(At("p/f2"), true);
  for (int threads : kThreadCounts) {
    Recorder run;
    run.observer.on_process_messages = [&] {
      if (run.observer.process_messages_calls == 4) run.status.RequestCancel();
    };
    WorkingSets run_sets;
    EXPECT_THROW(
        MakeFileList(run.status, run_sets, scanned, fresh, excluded, false, false, threads),
        Cancelled);
    EXPECT_EQ(run.status.log_text(), "T: Making FileList Started\r\n");
  }
}

// A front end that forgot to lock its lists changes them from a message handler: the entries are
// walked as they stand when their turn comes, as with one thread.
TEST_F(WalkAheadTest, AnEntryChangedDuringTheWalkIsWalkedAsItStandsInItsTurn) {
  File("q/b.jpg");
  File("q/deeper/c.jpg");
  const auto run_changing = [&](int threads) {
    FolderList changing_fresh;
    changing_fresh.Add(At("p/f0"), true);
    changing_fresh.Add(At("p/f1"), true);
    changing_fresh.Add(At("p/f2"), false);
    Recorder run;
    run.observer.on_process_messages = [&] {
      if (run.observer.process_messages_calls != 1) return;
      changing_fresh.Delete(1);
      changing_fresh.Add(At("q"), true);
      changing_fresh.SetChecked(1, true);
    };
    WorkingSets run_sets;
    MakeFileList(run.status, run_sets, scanned, changing_fresh, excluded, false, false, threads);
    std::vector<std::string> paths;
    for (const WorkingFile& file : run_sets.files) paths.push_back(Relative(file.path));
    return paths;
  };
  const std::vector<std::string> one = run_changing(1);
  // f1 is gone, f2 took its place checked, q joined at the end.
  EXPECT_EQ(one,
            (std::vector<std::string>{
                "p/f0/s0/a.jpg", "p/f0/s1/a.jpg", "p/f0/s2/a.jpg", "p/f0/s3/a.jpg", "p/f2/s0/a.jpg",
                "p/f2/s1/a.jpg", "p/f2/s2/a.jpg", "p/f2/s3/a.jpg", "q/b.jpg", "q/deeper/c.jpg"}));
  for (int threads : {2, 8}) EXPECT_EQ(run_changing(threads), one) << threads << " threads";
}

// Folders d0 .. d7, each holding a picture and links to every folder of the maze and to the
// root: the links are read ahead in waves, and each wave reads each folder once.
TEST_F(WalkAheadTest, ALinkMazeReadsEachFolderOnceOnEveryThreadCount) {
  constexpr int kFolders = 8;
  File("maze/top.jpg");
  for (int i = 0; i < kFolders; ++i) {
    const std::string folder = "maze/d" + std::to_string(i);
    File(folder + "/p" + std::to_string(i) + ".jpg");
    for (int j = 0; j < kFolders; ++j) {
      Link(j == i ? "." : "../d" + std::to_string(j), folder + "/to" + std::to_string(j));
    }
    Link("..", folder + "/up");
    Link(At("maze"), folder + "/root");
  }
  Recorder one;
  CollectedFiles expected;
  ScanFolder(one.status, expected, At("maze"), true, 2);
  ASSERT_EQ(expected.size(), kFolders + 1u);
  for (int threads : kThreadCounts) {
    Recorder run;
    run.observer.on_process_messages = [&] {
      if (run.observer.process_messages_calls > 5000) run.status.RequestCancel();
    };
    ParallelWork work(threads);
    const WalkOptions options{.include_subfolders = true, .tag = 2};
    WalkAhead ahead(work, {{.path = At("maze"), .options = options}});
    CollectedFiles files;
    ahead.Take(0, run.status, files);
    EXPECT_EQ(Described(files), Described(expected)) << threads << " threads";
  }
}

}  // namespace
}  // namespace duovex
