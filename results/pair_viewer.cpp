#include "results/pair_viewer.h"

#include <sys/stat.h>

#include <new>

#include "core/bitmap.h"
#include "core/error.h"
#include "core/path_parts.h"
#include "core/remote_path.h"
#include "core/tolerance.h"
#include "image/preview_loader.h"
#include "results/file_size_text.h"
#include "results/preview_geometry.h"

namespace duovex {
namespace {

struct PanelTexts {
  const char* caption_prefix;  // before the file name
  const char* empty_caption;
};

constexpr PanelTexts kFirstPanel{"Best File: ", "Best File: File1"};
constexpr PanelTexts kSecondPanel{"", "File2"};

PanelView EmptyPanel(const PanelTexts& texts) {
  PanelView panel;
  panel.caption = texts.empty_caption;
  return panel;
}

// The picture and, with border cutting on, the frame of the kept part. Any failure on the way
// leaves "Preview not available".
PreviewPicture PreviewOf(const std::string& path, const CompactRecord& record,
                         const Settings& settings) {
  PreviewPicture preview;
  try {
    // Large JPEG files are decoded at a reduced scale that still covers the box, which is
    // several times faster; the geometry is that of the full-size picture all the same.
    const PictureSize full = LoadPreviewBitmap(path, kPreviewBoxWidth, kPreviewBoxHeight,
                                               preview.bitmap, settings.ExtraFormats);
    if (preview.bitmap.Empty() || full.width <= 0 || full.height <= 0) {
      throw FormatError("No picture in " + path);
    }
    preview.drawn = PreviewRect(full.width, full.height, kPreviewBoxWidth, kPreviewBoxHeight);
    preview.available = true;
    // Crop values are defined only once border cutting has run for the record; a record made
    // without it (or read from a results file) gets no frame rather than one from stray bytes.
    if (settings.CutsBorders()) {
      preview.frame = CropFrame(preview.drawn, record);
      preview.frame_colour = CropFrameColour(record);
    }
  } catch (const Error&) {
    preview = {};
  } catch (const std::bad_alloc&) {
    preview = {};
  }
  return preview;
}

PanelView PanelOf(const PanelTexts& texts, const std::string& path, const CompactRecord& record,
                  const Settings& settings) {
  return {.caption = texts.caption_prefix + std::string(FileNameOf(path)),
          .path = path,
          .size = FormatFileSize(record.FileSize),
          .resolution = std::to_string(record.Width) + "x" + std::to_string(record.Height),
          .preview = PreviewOf(path, record, settings)};
}

void CheckFileIndex(const WorkingSets& sets, std::int32_t file) {
  if (sets.RecordAt(file) == nullptr) {
    throw Error("List index out of bounds (" + std::to_string(file) + ")");
  }
}

}  // namespace

PairView ViewPair(const WorkingSets& sets, const Settings& settings, int index) {
  PairView view;
  if (index < 0) {
    view.first = EmptyPanel(kFirstPanel);
    view.second = EmptyPanel(kSecondPanel);
    view.tolerance = "";
    return view;
  }
  const PairEntry* at = sets.PairAt(index);
  if (at == nullptr) throw Error("List index out of bounds (" + std::to_string(index) + ")");
  const PairEntry pair = *at;
  CheckFileIndex(sets, pair.first);
  CheckFileIndex(sets, pair.second);
  view.first =
      PanelOf(kFirstPanel, sets.files[pair.first].path, *sets.fingerprints[pair.first], settings);
  view.second = PanelOf(kSecondPanel, sets.files[pair.second].path, *sets.fingerprints[pair.second],
                        settings);
  // Set for every pair, plain ones too: a line left from an earlier tolerant pair (tolerant
  // matching switched off since, or a loaded list) would describe a pair no longer shown.
  view.tolerance =
      pair.tolerance == 0 ? std::string() : "Matched across: " + ToleranceText(pair.tolerance);
  return view;
}

std::optional<FileToOpen> PairFileToOpen(const WorkingSets& sets, int which) {
  const WorkingFile* file = sets.FileOfRow(sets.rows.Selected(), which);
  if (file == nullptr) return std::nullopt;
  const std::string& path = file->path;
  if (IsRemotePath(path)) return std::nullopt;  // another machine's file: nothing to open here
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return std::nullopt;
  const std::string_view name = FileNameOf(path);
  return FileToOpen{path, path.substr(0, path.size() - name.size())};
}

}  // namespace duovex
