// Writing a folder list into the settings file in memory, the one-pass section write against
// the key-by-key write it replaced (kept here as the reference), on lists of 1,000 to 20,000
// folders of mixed depth and name length in a file that also holds the settings and the other
// lists. The program saves after every change a user makes, so this is the pause one click
// costs with a long list.
//
//   build/bench/settings_save_bench [benchmark flags]

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/folder_list.h"
#include "core/ini_file.h"
#include "core/settings_store.h"

namespace {

using duovex::FolderList;
using duovex::IniFile;

// Paths like a picture library's: a few top folders, years, events with names of every length
// (some not ASCII), one to five levels deep. Fixed seed.
FolderList MakeList(int count) {
  std::mt19937 random(20270101);
  const char* tops[] = {"/home/ann/Pictures", "/media/disk/photos", "/srv/archive/scans"};
  const char* words[] = {"holiday",
                         "Geburtstag",
                         "été",
                         "x",
                         "family reunion at the lake",
                         "raw",
                         "2019-08-14 wedding (copy)",
                         "фото",
                         "a"};
  FolderList list;
  for (int i = 0; i < count; ++i) {
    std::string path = tops[random() % 3];
    const int depth = 1 + static_cast<int>(random() % 5);
    for (int level = 0; level < depth; ++level) {
      path += "/" + std::string(words[random() % 9]) + std::to_string(random() % 10000);
    }
    list.Add(path, random() % 2 == 0);
  }
  return list;
}

IniFile MakeFile(const FolderList& scanned) {
  IniFile ini;
  duovex::WriteSettingsTo(ini, duovex::Settings{});
  duovex::WriteFolderListTo(ini, scanned, duovex::kScannedSection);
  duovex::WriteFolderListTo(ini, MakeList(50), duovex::kExcludedSection);
  return ini;
}

void WriteKeyByKey(IniFile& ini, const FolderList& list, std::string_view section) {
  ini.EraseSection(section);
  ini.Write(section, "Count", std::to_string(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    const std::string number = std::to_string(i + 1);
    ini.Write(section, "Dir" + number, list.at(i).path);
    ini.Write(section, "Checked" + number, list.at(i).checked ? "1" : "0");
  }
}

template <bool kOnePass>
void BM_SaveFolderList(benchmark::State& state) {
  const FolderList list = MakeList(static_cast<int>(state.range(0)));
  const IniFile base = MakeFile(list);
  std::size_t bytes = 0;
  for (auto _ : state) {
    IniFile ini = base;
    if constexpr (kOnePass) {
      duovex::WriteFolderListTo(ini, list, duovex::kScannedSection);
    } else {
      WriteKeyByKey(ini, list, duovex::kScannedSection);
    }
    const std::string text = ini.Text();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_SaveFolderList<false>)
    ->Name("KeyByKey")
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFolderList<true>)
    ->Name("OnePass")
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
