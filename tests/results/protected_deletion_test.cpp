// Removal with protected folders and the system trash, through the Results page's deletion.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "results/deletion.h"
#include "results/result_rows_view.h"
#include "tests/results/results_fixtures.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

namespace fs = std::filesystem;

// Files A..F; those named in `kept` lie in Keep/Deep/ (under the protected folder Keep), the
// others in Pics/. The pairs fill the pair list and the result list.
struct Protected {
  // Declared first so that it is destroyed last: the members below hold paths inside this folder
  // and outlive none of its files.
  test::TempFolder folder;
  RecordingObserver observer;
  // Built from observer, so observer has to stay declared above it; members are initialised in
  // declaration order.
  Status status{observer};
  Settings settings;
  RemovalSetup setup;
  WorkingSets sets;

  // Each letter in `kept` puts that file under Keep/Deep, so "AB" protects A and B and "" protects
  // none. `with_subfolders` becomes the entry's checked flag.
  Protected(const std::vector<PairEntry>& pairs, const std::string& kept, bool with_subfolders) {
    settings.AllowGarbage = true;
    settings.Garbage = folder.MakeFolder("Garbage");
    setup.journal_path = folder.path() + kRemovalJournalName;
    setup.trash = {.data_home = folder.path() + "data", .uid = ::getuid()};
    // The entry names Keep itself while the files lie one level deeper in Deep, so they are
    // covered only when the entry is checked.
    setup.protected_folders = {{.path = folder.path() + "Keep", .checked = with_subfolders}};
    std::vector<test::SetsFile> files;
    // The loop order fixes the indexes: A is file 0 and F is file 5. The constants below and the
    // order of letters in Present() rely on it.
    for (char name = 'A'; name <= 'F'; ++name) {
      const std::string where = kept.find(name) != std::string::npos ? "Keep/Deep/" : "Pics/";
      // The records are all alike, so nothing in them ranks one file above another; a pair's order
      // alone says which file counts as the better one.
      files.push_back({.path = folder.Write(where + name + ".jpg", std::string(1, name)),
                       .record = test::MakeRecord(10, 10, 100)});
    }
    sets = test::MakeSets(files, pairs);
    // Row i belongs to pair i, so the row count can later be compared with the number of pairs
    // left.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      AddResultRow(sets, "row " + std::to_string(i));
    }
    // The rows above went straight into the sets. This one reset brings the observer's copy of the
    // list level with them before a test compares the two.
    observer.RowsChanged(sets.rows, RowsChange::kReset, -1);
  }
  // What a front end asks, then auto delete as it runs once the answer is Yes.
  AutoDeleteResult AskAndAutoDelete() {
    // Asked before the deletion, because AutoDelete changes the sets that the question counts.
    question = AutoDeleteQuestion(status, sets, settings, setup);
    return AutoDelete(status, sets, settings, setup);
  }
  std::string question;
  // Gives the letters of the files still at their own paths, in file order. A file moved to the
  // garbage folder or the trash counts as gone.
  std::string Present() const {
    std::string present;
    for (const WorkingFile& file : sets.files) {
      if (fs::exists(file.path)) present += FileNameOf(file.path)[0];
    }
    return present;
  }
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole string is returned.
  // The view points into `path`, which must outlive it.
  static std::string_view FileNameOf(const std::string& path) {
    return std::string_view(path).substr(path.rfind('/') + 1);
  }
};

// Indexes into sets.files, in the order the fixture writes the files.
constexpr std::int32_t A = 0, B = 1, C = 2, D = 3, E = 4;

TEST(ProtectedAutoDelete, KeepsTheProtectedCopyWhateverTheRating) {
  struct Case {
    const char* name;
    std::vector<PairEntry> pairs;
    std::string kept;  // files in the protected folder
    bool with_subfolders = true;
    std::string present;
    std::vector<PairEntry> remaining;
    int protected_pairs = 0;
  };
  // In the last case B is protected, so A goes in its place. That also drops (A, C) though C stays
  // on disk, and (D, E) loses E as usual: A and E are gone, which leaves "BCDF" and no pairs.
  const Case cases[] = {
      {.name = "neither protected: the second goes",
       .pairs = {{A, B}},
       .kept = "",
       .present = "ACDEF",
       .remaining = {}},
      {.name = "the better first protected: the second goes",
       .pairs = {{A, B}},
       .kept = "A",
       .present = "ACDEF",
       .remaining = {}},
      {.name = "the worse second protected: the better first goes",
       .pairs = {{A, B}},
       .kept = "B",
       .present = "BCDEF",
       .remaining = {}},
      {.name = "both protected: the pair stays",
       .pairs = {{A, B}, {C, D}},
       .kept = "AB",
       .present = "ABCEF",
       .remaining = {{A, B}},
       .protected_pairs = 1},
      {.name = "an unchecked entry covers only its own folder",
       .pairs = {{A, B}},
       .kept = "B",
       .with_subfolders = false,
       .present = "ACDEF",
       .remaining = {}},
      {.name = "a first removed for protection takes its other pairs along",
       .pairs = {{A, B}, {A, C}, {D, E}},
       .kept = "B",
       .present = "BCDF",
       .remaining = {}},
  };
  // Each case gets its own folder and sets, so one case's deletions cannot reach the next.
  for (const Case& c : cases) {
    Protected r(c.pairs, c.kept, c.with_subfolders);
    const AutoDeleteResult result = r.AskAndAutoDelete();
    EXPECT_TRUE(result.failures.empty()) << c.name;
    EXPECT_EQ(r.Present(), c.present) << c.name;
    EXPECT_EQ(r.sets.pairs, c.remaining) << c.name;
    EXPECT_EQ(r.sets.rows.Count(), static_cast<int>(c.remaining.size())) << c.name;
    EXPECT_EQ(r.observer.list_lines, r.sets.rows.Texts()) << c.name;
    EXPECT_EQ(result.protected_pairs, c.protected_pairs) << c.name;
    // Six files exist at the start, so "BCDF" left over means 6 - 4 = 2 removed. A file listed
    // twice in `removed` would fail here.
    EXPECT_EQ(result.removed.size(), 6 - c.present.size()) << c.name;
    // The question names what the passes then did; the operation itself asks nothing.
    const std::size_t removed = result.removed.size();
    const std::string files = std::to_string(removed) + (removed == 1 ? " file" : " files") +
                              " will be moved to the garbage folder " + r.settings.Garbage + ".";
    EXPECT_NE(r.question.find(files), std::string::npos) << c.name << ": " << r.question;
  }
}

TEST(ProtectedAutoDelete, SummaryAndQuestionNameCountsAndDestination) {
  // B is second in two pairs but is one file, so the count is 1, not 2. C and D are both protected
  // and make the one kept pair.
  Protected r({{A, B}, {C, D}, {E, B}}, "CD", true);
  // The fixture has already allowed the garbage folder; the expected texts show that the system
  // trash takes precedence over it.
  r.settings.UseSystemTrash = true;
  const AutoDeleteResult result = r.AskAndAutoDelete();
  EXPECT_EQ(r.question, std::string(kAutoDeleteQuestion) +
                            "\n\n1 file will be moved to the system trash. 1 pair of two "
                            "protected files will be kept.");
  EXPECT_EQ(result.summary,
            "Auto delete removed 1 file to the system trash; 1 pair of two protected files kept.");
  EXPECT_TRUE(fs::exists(r.setup.trash.data_home + "/Trash/files/B.jpg"));

  // Erasing: the question says the files cannot come back.
  Protected erase({{A, B}}, "", true);
  erase.settings.AllowGarbage = false;
  EXPECT_EQ(erase.AskAndAutoDelete().summary, "Auto delete removed 1 file (erased).");
  EXPECT_EQ(erase.question, std::string(kAutoDeleteQuestion) +
                                "\n\n1 file will be erased; erased files cannot be restored.");

  // Neither the trash nor a protected folder: the question still says how many go and where.
  Protected plain({{A, B}, {C, D}}, "", true);
  // The setup is handed over at the call, so clearing the list here still takes effect. B and D
  // go, one from each pair.
  plain.setup.protected_folders.clear();
  plain.AskAndAutoDelete();
  EXPECT_EQ(plain.question, std::string(kAutoDeleteQuestion) +
                                "\n\n2 files will be moved to the garbage folder " +
                                plain.settings.Garbage + ".");
}

TEST(ProtectedDelete, AProtectedFileIsNeverRemovedByHand) {
  Protected r({{A, B}}, "B", true);
  // DeleteFromPair is given no row: it works on the selected pair, so the selection has to come
  // first.
  SelectResultRow(r.observer, r.sets, 0);
  RemovalAction action(r.status, r.settings, r.setup);
  // The 2 picks the pair's second file, B. An empty result would mean success; a value is the
  // message for the user.
  const auto failure = DeleteFromPair(r.status, r.sets, r.settings, 2, true, action);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, r.sets.files[B].path + " lies in a protected folder and is not removed.");
  EXPECT_EQ(r.Present(), "ABCDEF");
  EXPECT_EQ(r.sets.pairs.size(), 1u);

  // Reached through a link into the protected folder, it is protected all the same.
  fs::create_directory_symlink(r.folder.path() + "Keep/Deep", r.folder.path() + "Link");
  // The action was created before the link existed, so the link has to be resolved when the path
  // is checked.
  EXPECT_TRUE(action.IsProtected(r.folder.path() + "Link/B.jpg"));
  EXPECT_FALSE(action.IsProtected(r.folder.path() + "Pics/A.jpg"));
  // Keep2 begins with the same letters as Keep but is another folder, so a bare string prefix test
  // would wrongly protect it.
  EXPECT_FALSE(action.IsProtected(r.folder.path() + "Keep2/A.jpg"));
}

}  // namespace
}  // namespace duovex
