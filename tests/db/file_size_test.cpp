/*
 * Runs the size query and the existence check over one table of real files, a link, a folder and
 * missing paths, so that both are seen to agree.
 */
#include "db/file_size.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

TEST(FileSize, SizesFilesAndRefusesFoldersAndMissingPaths) {
  test::TempFolder folder;
  const std::string file = folder.Write("a.jpg", std::string(1234, 'x'));
  const std::string empty = folder.Write("empty.jpg", "");
  const std::string sub = folder.MakeFolder("folder.jpg");
  // A link must report the 1234 bytes of its target, not its own length.
  std::filesystem::create_symlink(file, folder.path() + "link.jpg");

  struct Row {
    std::string path;
    std::int64_t size;
    bool may_exist;
  };
  const Row rows[] = {
      {.path = file, .size = 1234, .may_exist = true},
      {.path = empty, .size = 0, .may_exist = true},
      {.path = folder.path() + "link.jpg", .size = 1234, .may_exist = true},
      {.path = sub, .size = -1, .may_exist = false},
      {.path = folder.path() + "missing.jpg", .size = -1, .may_exist = false},
      {.path = file + "/below.jpg", .size = -1, .may_exist = false},  // ENOTDIR
  };
  // Size 0 is a real file and -1 means none, so callers must not treat zero as missing.
  for (const Row& row : rows) {
    EXPECT_EQ(QueryFileSize(row.path), row.size) << row.path;
    EXPECT_EQ(FileMayExist(row.path), row.may_exist) << row.path;
  }
}

}  // namespace
}  // namespace duovex
