#include "results/deletion.h"

#include <unistd.h>

#include <string>

#include "core/controls.h"
#include "core/error.h"
#include "results/garbage.h"
#include "results/pair_viewer.h"

namespace duovex {
namespace {

void RemoveFile(const std::string& path, const Settings& settings) {
  if (settings.AllowGarbage) {
    MoveToGarbage(path, settings.Garbage);
  } else {
    // A failure (file in use elsewhere, no permission, already gone) is deliberately silent:
    // the pairs of the file leave the list all the same.
    ::unlink(path.c_str());
  }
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

void DeleteFromPair(Toolkit& toolkit, WorkingSets& sets, const Settings& settings, int which,
                    bool refresh) {
  int selected = toolkit.ListSelected();
  if (selected < 0) return;
  if (static_cast<std::size_t>(selected) >= sets.pairs.size()) {
    throw Error("List index out of bounds (" + std::to_string(selected) + ")");
  }
  const PairEntry& chosen = sets.pairs[selected];
  const std::int32_t file = which == 1 ? chosen.first : chosen.second;
  if (file < 0 || static_cast<std::size_t>(file) >= sets.files.size()) {
    throw Error("List index out of bounds (" + std::to_string(file) + ")");
  }
  RemoveFile(sets.files[file].path, settings);

  // From the bottom up, so the rows still to visit keep their numbers.
  for (int row = toolkit.ListCount() - 1; row >= 0; --row) {
    if (static_cast<std::size_t>(row) >= sets.pairs.size()) continue;
    if (!Holds(sets.pairs[row], file)) continue;
    sets.pairs.erase(sets.pairs.begin() + row);
    toolkit.ListDelete(row);
    if (row < selected) --selected;
  }

  const int rows = toolkit.ListCount();
  if (rows > 0) {
    if (selected > rows - 1) selected = rows - 1;
    toolkit.ListSelect(selected);
    if (refresh) ShowPair(toolkit, sets, settings, selected);
  } else if (refresh) {
    ShowPair(toolkit, sets, settings, -1);
  }
}

bool AutoDelete(Toolkit& toolkit, WorkingSets& sets, const Settings& settings) {
  if (!toolkit.Confirm(kAutoDeleteQuestion)) return false;
  ShowPair(toolkit, sets, settings, -1);
  PagesDisabled pages(toolkit);
  const int passes = toolkit.ListCount();
  for (int pass = 0; pass < passes; ++pass) {
    toolkit.ListSelect(0);
    DeleteFromPair(toolkit, sets, settings, 2, false);
    toolkit.ProcessMessages();
  }
  return true;
}

}  // namespace duovex
