#pragma once
// The pair viewer of the Results page without its window: what each panel shows (caption,
// labels, the preview with the frame of the kept part) as a value the window paints.

#include <optional>
#include <string>

#include "core/bitmap.h"
#include "core/rect.h"
#include "core/settings.h"
#include "core/working_sets.h"

namespace duovex {

enum class FrameColour { kBlack, kWhite };

// The preview of one file as its 337 x 145 box shows it.
struct PreviewPicture {
  bool available = false;     // false: "Preview not available"
  Bitmap bitmap;              // the picture, possibly decoded at a reduced scale
  Rect drawn;                 // where the whole bitmap lands in the box
  std::optional<Rect> frame;  // the part border cutting kept, when known
  FrameColour frame_colour = FrameColour::kBlack;
};

struct PanelView {
  std::string caption;  // the group box's title
  std::string path;     // also the path label's hint
  std::string size;
  std::string resolution;
  std::optional<PreviewPicture> preview;  // nothing: the box is cleared
};

struct PairView {
  PanelView first;
  PanelView second;
  // The line of what tolerant matching allowed; nothing leaves the line as it is.
  std::optional<std::string> tolerance;
};

// index -1 (any negative index) clears both panels. Otherwise `index` must name a pair whose
// files are in the working sets (Error "List index out of bounds (N)" if not). The labels show
// the stored record; the preview is the file as it is now, or "Preview not available".
PairView ViewPair(const WorkingSets& sets, const Settings& settings, int index);

// A file to open with its associated program, and its folder as the working folder.
struct FileToOpen {
  std::string file;
  std::string folder;
  bool operator==(const FileToOpen&) const = default;
};

// A click on a preview: the first (which = 1) or second (which = 2) file of the selected pair.
// Nothing when there is no selection or the file no longer exists; nothing is ever reported.
std::optional<FileToOpen> PairFileToOpen(const WorkingSets& sets, int which);

}  // namespace duovex
