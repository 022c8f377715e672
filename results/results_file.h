#pragma once
// The results file (*.RSL): a text file with CR LF line ends holding the working sets of a
// finished run, so that the pairs can be reviewed later or elsewhere.
//
//   F SP P CR LF                       file count, pair count
//   path CR LF                         F lines, in file-index order
//   n SP n SP ... n SP                 306 numbers per file, no line end of their own:
//                                      Height, Width, FileSize, the three means, 300 cells
//   first SP second CR LF              P lines; the first stands right after the last number
//
// Results files are passed between people, so the reader treats them as hostile.

#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "core/fingerprint_record.h"
#include "core/working_sets.h"

namespace duovex {

inline constexpr int kNumbersPerRecord = 6 + kCellCount;  // 306
inline constexpr std::size_t kMaxResultsPathLength = 4096;

// Replaces the extension of the file name (from its last dot) by ".RSL", or appends ".RSL"
// when the name has none. Used for both saving and loading.
std::string ForceResultsExtension(std::string_view name);

// The bytes of the results file for `sets`. Throws Error when a path cannot be stored on one
// line (CR or LF in it) or the fingerprint list does not match the file list.
std::string FormatResultsFile(const WorkingSets& sets);
// Writes FormatResultsFile(sets) to `path`, replacing an existing file only once the new one
// is complete on disk, so a full disk never destroys the previous results. Throws IoError.
void WriteResultsFile(const std::string& path, const WorkingSets& sets);

struct ResultsFileContent {
  std::vector<std::string> paths;
  // Crop values of an uncut picture and a CropState other than 50: the file does not carry
  // them, so the next run must fingerprint these files again.
  std::vector<FingerprintRecord> records;
  std::vector<PairEntry> pairs;
};

// Parses a whole results file. Every damage gives one FormatError naming `file_name` and the
// line: a token that is not a 32-bit number ("Invalid numeric input"), a negative count, a
// premature end, an empty, over-long or repeated path, Height, Width or FileSize below 1,
// means or cells outside 0..255, a pair index outside 0..F-1 ("List index out of bounds (N)")
// or a file paired with itself, counts the rest of the file cannot hold ("File too short for
// F files and P pairs"). Text after the last pair is ignored. `size` is the length of `in`.
ResultsFileContent ParseResultsFile(std::streambuf& in, std::uint64_t size,
                                    const std::string& file_name);
ResultsFileContent ParseResultsFile(std::string_view bytes, const std::string& file_name);
// Opens `path` and parses it (IoError when it cannot be opened, FormatError when it is not a
// regular file).
ResultsFileContent ReadResultsFile(const std::string& path);

}  // namespace duovex
