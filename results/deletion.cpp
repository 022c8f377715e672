#include "results/deletion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>

#include "core/controls.h"
#include "core/error.h"
#include "results/garbage.h"
#include "results/pair_viewer.h"
#include "results/result_rows_view.h"

namespace duovex {
namespace {

bool StillThere(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Erases or moves the file. Success is judged by the file being gone afterwards, not by the
// call's result: a file that is already gone counts as removed, one still there does not.
std::optional<std::string> RemoveFile(const std::string& path, const Settings& settings) {
  int error = 0;
  if (settings.AllowGarbage) {
    error = MoveToGarbage(path, settings.Garbage);
  } else if (::unlink(path.c_str()) != 0) {
    error = errno;
  }
  if (!StillThere(path)) return std::nullopt;
  const std::string cause = error != 0 ? SystemErrorText(error) : "the file is still there";
  if (settings.AllowGarbage) {
    return "Could not move " + path + " to the garbage folder " + settings.Garbage + ": " + cause;
  }
  return "Could not delete " + path + ": " + cause;
}

bool Holds(const PairEntry& pair, std::int32_t file) {
  return pair.first == file || pair.second == file;
}

constexpr Control kAutoDeletePages[] = {Control::TabSheet1, Control::TabSheet6,
                                        Control::TabSheet3, Control::TabSheet4};

// Enables the pages again however the loop ends.
class PagesDisabled {
 public:
  explicit PagesDisabled(Toolkit& toolkit) : toolkit_(toolkit) {
    for (Control page : kAutoDeletePages) toolkit_.SetEnabled(page, false);
  }
  ~PagesDisabled() {
    for (Control page : kAutoDeletePages) toolkit_.SetEnabled(page, true);
    toolkit_.SetActivePage(kResultsPage);
  }
  PagesDisabled(const PagesDisabled&) = delete;
  PagesDisabled& operator=(const PagesDisabled&) = delete;

 private:
  Toolkit& toolkit_;
};

}  // namespace

std::optional<std::string> DeleteFromPair(Status& status, WorkingSets& sets,
                                          const Settings& settings, int which, bool refresh) {
  Toolkit& toolkit = status.toolkit();
  int selected = sets.rows.Selected();
  if (selected < 0) return std::nullopt;
  if (static_cast<std::size_t>(selected) >= sets.pairs.size()) {
    throw Error("List index out of bounds (" + std::to_string(selected) + ")");
  }
  const PairEntry& chosen = sets.pairs[selected];
  const std::int32_t file = which == 1 ? chosen.first : chosen.second;
  if (file < 0 || static_cast<std::size_t>(file) >= sets.files.size()) {
    throw Error("List index out of bounds (" + std::to_string(file) + ")");
  }
  if (std::optional<std::string> failure = RemoveFile(sets.files[file].path, settings)) {
    status.Log(": " + *failure);
    return failure;
  }

  // From the bottom up, so the rows still to visit keep their numbers.
  for (int row = sets.rows.Count() - 1; row >= 0; --row) {
    if (static_cast<std::size_t>(row) >= sets.pairs.size()) continue;
    if (!Holds(sets.pairs[row], file)) continue;
    RemovePairRow(toolkit, sets, row);
    if (row < selected) --selected;
  }

  const int rows = sets.rows.Count();
  if (rows > 0) {
    if (selected > rows - 1) selected = rows - 1;
    SelectResultRow(toolkit, sets, selected);
    if (refresh) ShowPair(toolkit, sets, settings, selected);
  } else if (refresh) {
    ShowPair(toolkit, sets, settings, -1);
  }
  return std::nullopt;
}

AutoDeleteResult AutoDelete(Status& status, WorkingSets& sets, const Settings& settings) {
  Toolkit& toolkit = status.toolkit();
  AutoDeleteResult result;
  ShowPair(toolkit, sets, settings, -1);
  PagesDisabled pages(toolkit);
  const int passes = sets.rows.Count();
  // Rows at the top whose second file could not be removed: they stay, and each pass works on
  // the first row below them. Every pass removes a row or adds one to them, so the passes
  // still cover the whole list; without failures this is always row 0.
  int kept = 0;
  std::set<std::int32_t> failed_files;
  const auto rows = [&] {
    return std::min(sets.rows.Count(), static_cast<int>(sets.pairs.size()));
  };
  const auto second_of = [&](int row) { return sets.pairs[static_cast<std::size_t>(row)].second; };
  for (int pass = 0; pass < passes; ++pass) {
    while (kept < rows() && failed_files.contains(second_of(kept))) ++kept;
    if (kept < rows()) {
      SelectResultRow(toolkit, sets, kept);
      const std::int32_t file = second_of(kept);
      if (std::optional<std::string> failure = DeleteFromPair(status, sets, settings, 2, false)) {
        result.failures.push_back(std::move(*failure));
        failed_files.insert(file);
        ++kept;
      } else {
        result.removed.push_back(sets.files[static_cast<std::size_t>(file)].path);
      }
    }
    toolkit.ProcessMessages();
  }
  return result;
}

std::string RemovalFailuresText(const std::vector<std::string>& failures) {
  if (failures.size() == 1) return failures.front();
  std::string text = std::to_string(failures.size()) + " files could not be removed:";
  for (const std::string& failure : failures) text += "\n" + failure;
  return text;
}

}  // namespace duovex
