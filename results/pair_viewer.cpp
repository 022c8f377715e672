#include "results/pair_viewer.h"

#include <sys/stat.h>

#include <new>

#include "core/bitmap.h"
#include "core/error.h"
#include "core/path_parts.h"
#include "core/tolerance.h"
#include "image/preview_loader.h"
#include "results/file_size_text.h"
#include "results/preview_geometry.h"

namespace duovex {
namespace {

struct Panel {
  Control caption;
  Control image;
  Control path;
  Control size;
  Control resolution;
  const char* caption_prefix;  // before the file name
  const char* empty_caption;
};

constexpr Panel kFirstPanel{
    Control::GroupBox5, Control::Image1, Control::Label17,  Control::Label18,
    Control::Label19,   "Best File: ",   "Best File: File1"};
constexpr Panel kSecondPanel{Control::GroupBox6,
                             Control::Image2,
                             Control::Label23,
                             Control::Label24,
                             Control::Label25,
                             "",
                             "File2"};

void ClearPanel(Toolkit& toolkit, const Panel& panel) {
  toolkit.PreviewClear(panel.image);
  toolkit.SetText(panel.caption, panel.empty_caption);
  toolkit.SetText(panel.path, "");
  toolkit.SetHint(panel.path, "");
  toolkit.SetText(panel.size, "");
  toolkit.SetText(panel.resolution, "");
}

// Draws the picture and, with border cutting on, the frame of the kept part. Any failure on
// the way leaves "Preview not available" over what was drawn so far.
void DrawPreview(Toolkit& toolkit, const Panel& panel, const std::string& path,
                 const FingerprintRecord& record, const Settings& settings) {
  try {
    // Large JPEG files are decoded at a reduced scale that still covers the box, which is
    // several times faster; the geometry is that of the full-size picture all the same.
    Bitmap bitmap;
    const PictureSize full =
        LoadPreviewBitmap(path, kPreviewBoxWidth, kPreviewBoxHeight, bitmap, settings.ExtraFormats);
    if (bitmap.Empty() || full.width <= 0 || full.height <= 0) {
      throw FormatError("No picture in " + path);
    }
    const Rect drawn = PreviewRect(full.width, full.height, kPreviewBoxWidth, kPreviewBoxHeight);
    toolkit.PreviewDraw(panel.image, bitmap, drawn);
    if (!settings.CutsBorders()) return;
    // Crop values are defined only once border cutting has run for the record; a record made
    // without it (or read from a results file) gets no frame rather than one from stray bytes.
    if (const std::optional<Rect> frame = CropFrame(drawn, record)) {
      toolkit.PreviewFrame(panel.image, *frame, CropFrameColour(record));
    }
  } catch (const Error&) {
    toolkit.PreviewUnavailable(panel.image);
  } catch (const std::bad_alloc&) {
    toolkit.PreviewUnavailable(panel.image);
  }
}

void FillPanel(Toolkit& toolkit, const Panel& panel, const std::string& path,
               const FingerprintRecord& record, const Settings& settings) {
  toolkit.PreviewClear(panel.image);
  toolkit.SetText(panel.caption, panel.caption_prefix + std::string(FileNameOf(path)));
  toolkit.SetText(panel.path, path);
  toolkit.SetHint(panel.path, path);
  toolkit.SetText(panel.size, FormatFileSize(record.FileSize));
  toolkit.SetText(panel.resolution,
                  std::to_string(record.Width) + "x" + std::to_string(record.Height));
  DrawPreview(toolkit, panel, path, record, settings);
}

void CheckFileIndex(const WorkingSets& sets, std::int32_t file) {
  if (file < 0 || static_cast<std::size_t>(file) >= sets.files.size() ||
      static_cast<std::size_t>(file) >= sets.fingerprints.size() || !sets.fingerprints[file]) {
    throw Error("List index out of bounds (" + std::to_string(file) + ")");
  }
}

}  // namespace

void ShowPair(Toolkit& toolkit, const WorkingSets& sets, const Settings& settings, int index) {
  if (index < 0) {
    ClearPanel(toolkit, kFirstPanel);
    ClearPanel(toolkit, kSecondPanel);
    toolkit.SetText(Control::ToleranceLabel, "");
    return;
  }
  if (static_cast<std::size_t>(index) >= sets.pairs.size()) {
    throw Error("List index out of bounds (" + std::to_string(index) + ")");
  }
  const PairEntry pair = sets.pairs[index];
  CheckFileIndex(sets, pair.first);
  CheckFileIndex(sets, pair.second);
  FillPanel(toolkit, kFirstPanel, sets.files[pair.first].path, *sets.fingerprints[pair.first],
            settings);
  FillPanel(toolkit, kSecondPanel, sets.files[pair.second].path, *sets.fingerprints[pair.second],
            settings);
  // Set for every pair, plain ones too: a line left from an earlier tolerant pair (tolerant
  // matching switched off since, or a loaded list) would describe a pair no longer shown.
  toolkit.SetText(
      Control::ToleranceLabel,
      pair.tolerance == 0 ? std::string() : "Matched across: " + ToleranceText(pair.tolerance));
}

void OpenPairFile(Toolkit& toolkit, const WorkingSets& sets, int which) {
  const int selected = sets.rows.Selected();
  if (selected < 0 || static_cast<std::size_t>(selected) >= sets.pairs.size()) return;
  const PairEntry& pair = sets.pairs[selected];
  const std::int32_t file = which == 1 ? pair.first : pair.second;
  if (file < 0 || static_cast<std::size_t>(file) >= sets.files.size()) return;
  const std::string& path = sets.files[file].path;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return;
  const std::string_view name = FileNameOf(path);
  toolkit.ShellOpen(path, path.substr(0, path.size() - name.size()));
}

}  // namespace duovex
