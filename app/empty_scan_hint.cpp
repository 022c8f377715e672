/*
 * Explains an empty run by walking the same folders again with one choice widened at a time.
 * EmptyScanHint tries extra formats first, then RAW formats, then subfolders, and the first walk
 * that finds a file decides the sentence.
 */
#include "app/empty_scan_hint.h"

#include "collect/scan_folder.h"

namespace duovex {
namespace {

// The files the walk of the scanned and new folders would find with these two choices.
std::size_t CountFiles(Application& app, bool all_subfolders, bool extra_formats,
                       bool raw_formats = false) {
  CollectedFiles files;
  for (const FolderList* list : {&app.scanned, &app.fresh}) {
    for (const FolderEntry& entry : list->entries()) {
      // A ticked folder passes true here in each walk, so all_subfolders changes the outcome only
      // for the unticked ones.
      ScanFolder(app.status, files, entry.path, all_subfolders || entry.checked, 0, extra_formats,
                 raw_formats);
    }
  }
  return files.size();
}

std::string FilesText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

std::string EmptyScanHint(Application& app) {
  const bool extra = app.settings.ExtraFormats;
  if (!extra) {
    if (const std::size_t skipped = CountFiles(app, false, true); skipped > 0) {
      return FilesText(skipped) +
             (skipped == 1 ? " skipped: its format needs" : " skipped: their formats need") +
             " \"Also find PNG, WebP, TIFF, HEIC/HEIF, AVIF and JPEG "
             "XL pictures\" (Options).";
    }
  }
  if (!app.settings.RawFormats) {
    // Extra formats stay as set, so after a run that found nothing, whatever this walk counts is
    // owed to RAW alone.
    if (const std::size_t skipped = CountFiles(app, false, extra, true); skipped > 0) {
      return FilesText(skipped) +
             (skipped == 1 ? " skipped: its format needs" : " skipped: their formats need") +
             " \"Also find camera RAW pictures\" (Options).";
    }
  }
  // Formats stay as set here: RAW files in an unticked folder's subfolders, with RAW off, give no
  // hint.
  if (const std::size_t below = CountFiles(app, true, extra, app.settings.RawFormats); below > 0) {
    return "0 files: subfolders are not included; " + FilesText(below) +
           " in subfolders (tick a folder, or use With subfolders, to include them).";
  }
  return "";
}

}  // namespace duovex
