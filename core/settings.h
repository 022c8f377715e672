#pragma once
// The thirteen settings of the [Duovex] section, with their defaults, and the optional ones
// that a settings file without their keys leaves off.

#include <cstdint>
#include <string>

namespace duovex {

// The most worker threads a run starts, whatever the setting asks for.
inline constexpr std::int32_t kMaxThreads = 256;

struct Settings {
  std::int32_t Difference = 13;
  double HWMlp = 1.1;
  std::string DefDir;  // default: the executable folder
  bool AllowAutoSaving = true;
  std::int32_t AutoSaveInterval = 500;
  bool AllowGarbage = true;
  std::string Garbage;  // default: executable folder + "Garbage"
  bool FileSizeIsGood = true;
  bool ResolutionIsGood = true;
  std::int32_t ResolutionEffectOnRating = 5;
  std::int32_t ProcessPriority = 0;
  bool CutFields = false;
  std::int32_t OptionsListPosition = 0;
  // Also collect and decode png, webp, tif, tiff, heic, heif, avif and jxl files. Off, the key
  // is not written, so a settings file stays as it was without the option.
  bool ExtraFormats = false;
  // Removed files go to the desktop's trash instead of the garbage folder or being erased,
  // whatever AllowGarbage says. Written like ExtraFormats: only once switched on.
  bool UseSystemTrash = false;
  // Worker threads of the loading phase; 0 takes one per core. Written only once changed.
  std::int32_t Threads = 0;
  // Also find pairs across uniform borders, brightness changes, mirror images, quarter turns
  // and EXIF orientations. The records are those of the same run without it; the tolerant pass
  // compares a second, border-cut record per file kept beside them. Written like ExtraFormats.
  bool TolerantMatching = false;
  // Removal extras, each written like ExtraFormats (only once changed from its default).
  // A removed file goes into the garbage folder under its path below the scanned or new folder
  // it came from, that folder's name first, instead of flat.
  bool GarbageKeepStructure = false;
  // 0 removes; 1, 2, 3: a file of a byte-identical pair is replaced by a reflink, a hard link or
  // a symbolic link to the kept file instead (other pairs are kept).
  std::int32_t ReplaceWith = 0;
  // Files beside a removed picture with its stem and one of SidecarExtensions go with it.
  bool MoveSidecars = false;
  std::string SidecarExtensions = "xmp pp3 aae dop json";
  // With MoveSidecars: a RAW's same-stem JPEG (and a JPEG's same-stem RAW) goes too.
  bool SidecarTwins = false;
  // "Choose the file to keep by rules": auto delete and "Keep best" keep the file the rules
  // in KeeperRules pick (names one after another, blank-separated; empty: the default order)
  // instead of the better-rated one. Each written like ExtraFormats.
  bool KeepByRules = false;
  std::string KeeperRules;
  // Only pairs whose files lie in different folders are listed. Written like ExtraFormats.
  bool AcrossFoldersOnly = false;
  // Also collect and decode camera RAW files (dng, cr2, nef, ...). Written like ExtraFormats.
  bool RawFormats = false;
  // A RAW and its own JPEG (one shot, two files) may be removed as duplicates of each other;
  // off, Auto Delete and Keep best leave both. Written like ExtraFormats.
  bool RawJpegDuplicates = false;
  // With TolerantMatching: also pair a picture with a crop of it that cuts at most a tenth of
  // each side. Costly on large runs, so off unless asked for. Written like ExtraFormats.
  bool TolerantCrops = false;
  // Auto delete and Keep best may remove a file here whose only better copy is another
  // machine's remote record; off, such a file stays, for a record may be weeks old. Written like
  // ExtraFormats.
  bool RemoteKeepers = false;

  // Whether the records (those the default search compares and the database files hold) are
  // computed with border cutting: "Cut Fields" alone, so that tolerant matching makes and
  // reuses the very records of the run without it and finds every pair that run finds.
  bool CutsBorders() const { return CutFields; }

  // The load-time corrections: Difference 0..200, AutoSaveInterval >= 10,
  // ResolutionEffectOnRating 0..10, ProcessPriority 0..2,
  // Threads 0..kMaxThreads, ReplaceWith 0..3 (anything else removes).
  void ApplyCorrections();
};

}  // namespace duovex
