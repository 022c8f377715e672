#pragma once
// The fingerprint of one picture file: read, decode, cut the borders if asked, take the grid,
// and note the file's size. A pure function of the file and the options, so workers can run it
// side by side; the caller decides what to do with a file that is refused.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/content_digest.h"
#include "core/fingerprint_record.h"

namespace duovex {

class Bitmap;       // core/bitmap.h
class PixelBudget;  // image/pixel_budget.h

struct FingerprintOptions {
  bool cut_fields = false;
  bool extra_formats = false;  // as for LoadImageAsBitmap
  bool raw_formats = false;    // as for LoadImageAsBitmap
  // Also make the tolerant record (image/tolerant_record.h) from the same decode.
  bool tolerant_record = false;
  // Shared by the workers of one run; nullptr takes the pixels without asking.
  PixelBudget* pixel_budget = nullptr;
};

enum class RefusalKind {
  kNotAnImage,   // an extension no decoder takes
  kUnreadable,   // the file could not be opened or read (IoError)
  kUndecodable,  // the content is not a picture the decoder accepts (any other Error)
  kTooSmall,     // decoded, but a side is below 10 pixels
  kOutOfMemory,  // the decoder ran out of memory: this file fails, the run goes on
};

struct Refusal {
  RefusalKind kind;
  std::string message;  // names the file and the cause
};

class FingerprintOutcome {
 public:
  FingerprintOutcome(const FingerprintRecord& record) : value_(record) {}  // NOLINT
  FingerprintOutcome(const FingerprintRecord& record, const FileDigests& digests,
                     const std::optional<FingerprintRecord>& tolerant = std::nullopt)
      : value_(record), digests_(digests), tolerant_(tolerant) {}
  FingerprintOutcome(Refusal refusal) : value_(std::move(refusal)) {}  // NOLINT

  bool ok() const { return std::holds_alternative<FingerprintRecord>(value_); }
  const FingerprintRecord& record() const { return std::get<FingerprintRecord>(value_); }
  const Refusal& refusal() const { return std::get<Refusal>(value_); }
  // The digests of the bytes and pixels the record was made from (with a record only).
  const FileDigests& digests() const { return digests_; }
  // The tolerant record, when the options asked for it (with a record only).
  const std::optional<FingerprintRecord>& tolerant_record() const { return tolerant_; }

 private:
  std::variant<FingerprintRecord, Refusal> value_;
  FileDigests digests_;
  std::optional<FingerprintRecord> tolerant_;
};

// The record, FileSize included, or why the file has none. Exceptions other than the engine's
// errors and a failed allocation pass through.
FingerprintOutcome FingerprintFile(const std::string& path, const FingerprintOptions& options);
// The same, decoding into `scratch` (for a JPEG only its rows, or the whole picture when the
// border cut needs it at full size), whose storage is kept for the next file when the picture
// took at most kKeptScratchBytes (a worker reusing one bitmap skips the page faults of a fresh
// one per file; anything larger is given back, as the pixel budget expects).
FingerprintOutcome FingerprintFile(const std::string& path, const FingerprintOptions& options,
                                   Bitmap& scratch);
inline constexpr std::int64_t kKeptScratchBytes = std::int64_t{64} << 20;

}  // namespace duovex
