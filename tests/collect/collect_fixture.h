#pragma once
// A temporary tree to walk, a recording observer and helpers that show collected paths relative
// to the tree's root.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "collect/collected_file.h"
#include "collect/file_list_builder.h"
#include "core/status.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {

struct CollectFixture : ::testing::Test {
  TempFolder tree;
  RecordingObserver observer;
  Status status{observer};

  CollectFixture() {
    status.SetClockText([] { return std::string("T"); });
  }

  // Absolute path of a relative one; "" stays the tree's root without its trailing separator.
  std::string At(const std::string& relative) const {
    std::string root = tree.path();
    root.pop_back();
    return relative.empty() ? root : root + "/" + relative;
  }
  void File(const std::string& relative) const { tree.Write(relative, ""); }
  void Folder(const std::string& relative) const { tree.MakeFolder(relative); }
  // A symbolic link at `relative` whose text is `target` as given; parent folders are created.
  void Link(const std::string& target, const std::string& relative) const {
    const std::filesystem::path link = At(relative);
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(target, link);
  }

  std::string Relative(const std::string& path) const {
    return path.starts_with(tree.path()) ? path.substr(tree.path().size()) : "!" + path;
  }
  std::vector<std::string> Paths(const CollectedFiles& files) const {
    std::vector<std::string> paths;
    for (const CollectedFile& file : files) paths.push_back(Relative(file.path));
    return paths;
  }
};

// A working-file-list entry as the tests compare it.
struct Tagged {
  std::string path;
  std::int32_t tag;
  bool operator==(const Tagged&) const = default;
};

inline void PrintTo(const Tagged& t, std::ostream* out) { *out << '"' << t.path << "\":" << t.tag; }

// The three folder lists and a run of phase 1 over them.
struct FileListFixture : CollectFixture {
  WorkingSets sets;
  FolderList scanned, fresh, excluded;

  // The working file list after MakeFileList, paths relative to the tree.
  std::vector<Tagged> Run() {
    MakeFileList(status, sets, scanned, fresh, excluded);
    std::vector<Tagged> out;
    for (const WorkingFile& file : sets.files) out.push_back({Relative(file.path), file.Tag()});
    return out;
  }
};

inline ino_t InodeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

}  // namespace duovex::test
