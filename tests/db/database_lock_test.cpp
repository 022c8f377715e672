/*
 * Tests that a data folder serves one open database at a time. The folder is held by a bare lock,
 * by a database in the same process or by one in a parent process, and a second opener must get
 * the in-use message. Closing or destroying the holder frees the folder again.
 */
#include "db/database_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/error.h"
#include "db/database.h"
#include "tests/db/db_fixtures.h"

namespace duovex {
namespace {

using test::DataFolder;

// Turns an Error into its text; other exception types pass through. The fallback text differs from
// the in-use message, so an action that is wrongly allowed fails the comparison.
std::string RefusalText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "(not refused)";
}

TEST(DatabaseLock, MessageNamesTheDataFolderWithoutTrailingSeparator) {
  EXPECT_EQ(DatabaseInUseMessage("/srv/duovex/Data/"),
            "The database in /srv/duovex/Data is in use by another Duovex process.");
}

TEST(DatabaseLock, ASecondOpenIsRefusedBeforeAnyFileIsWritten) {
  DataFolder folder;
  // A damaged database that an open would reset: a refused open must leave it as it is.
  const test::DatabaseFiles damaged{.nmb = test::Le32(5), .lst = "/a\r\n", .idb = ""};
  folder.WriteAll(damaged);
  DatabaseLock holder(folder.data());

  Database second(folder.data());
  EXPECT_EQ(RefusalText([&] { second.OpenDatabase(); }), DatabaseInUseMessage(folder.data()));
  EXPECT_EQ(RefusalText([&] { second.SaveDatabase(); }), DatabaseInUseMessage(folder.data()));
  EXPECT_FALSE(second.is_open());
  // Closing an open database saves it, so closing a refused one must not touch the files, which
  // are compared next.
  second.CloseDatabase();
  EXPECT_EQ(folder.ReadAll(), damaged);
  for (const auto& entry : std::filesystem::directory_iterator(folder.data())) {
    EXPECT_NE(entry.path().extension(), ".new") << entry.path();
  }
}

TEST(DatabaseLock, AnotherProcessIsRefusedWhileTheDatabaseIsOpen) {
  DataFolder folder;
  Database first(folder.data());
  first.OpenDatabase();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it neither destroys the inherited `first` nor runs the
  // remaining tests a second time. Its exit code carries the result.
  if (child == 0) {
    // The child opens the lock file anew, as a second program would.
    Database second(folder.data());
    const std::string text = RefusalText([&] { second.OpenDatabase(); });
    ::_exit(text == DatabaseInUseMessage(folder.data()) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DatabaseLock, IsReleasedByCloseAndByDestruction) {
  DataFolder folder;
  {
    Database first(folder.data());
    first.OpenDatabase();
    first.CloseDatabase();
    // `first` is still alive here, so only its close can have freed the lock. `second` is never
    // closed, so `third` depends on its destructor.
    Database second(folder.data());
    EXPECT_NO_THROW(second.OpenDatabase());
  }
  Database third(folder.data());
  EXPECT_NO_THROW(third.OpenDatabase());
}

TEST(DatabaseLock, AMissingDataFolderIsAnIoErrorNamingTheLockFile) {
  DataFolder folder;
  Database database(folder.data() + "absent/");
  try {
    database.OpenDatabase();
    FAIL() << "opened without a Data folder";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("absent/duovex.lock"), std::string::npos);
  }
}

}  // namespace
}  // namespace duovex
