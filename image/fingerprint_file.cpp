#include "image/fingerprint_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <optional>

#include "core/bitmap.h"
#include "core/error.h"
#include "image/fingerprint.h"
#include "image/fingerprint_rows.h"
#include "image/image_loader.h"
#include "image/pixel_budget.h"
#include "image/pixel_digest.h"
#include "image/tolerant_record.h"

namespace duovex {
namespace {

// The size the database stores: taken after decoding, -1 when the file has gone or is a
// folder by then, and wrapped to 32 bits as the record's field holds it.
std::int32_t StoredFileSize(const std::string& path) {
  struct stat info {};
  const std::int64_t size =
      ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) ? -1 : info.st_size;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
}

std::string NotAnImageText(const std::string& path, bool extra_formats) {
  return extra_formats ? "Not an image file (bmp, gif, jpg, jpeg, ico, png, webp, tif, tiff, "
                         "heic, heif, avif or jxl): " +
                             path
                       : "Not an image file (bmp, gif, jpg, jpeg or ico): " + path;
}

Refusal TooSmall(const std::string& path) {
  return Refusal{RefusalKind::kTooSmall, "Image smaller than 10 pixels on a side: " + path};
}

// Decodes and fingerprints, leaving the bitmap (and its reservation) behind before the file's
// size is asked for.
// Gives a large picture's storage back before its reservation ends, on every way out.
class ScratchTrimmer {
 public:
  ScratchTrimmer(Bitmap& bitmap, const std::optional<PixelReservation>& reservation)
      : bitmap_(bitmap), reservation_(reservation) {}
  ~ScratchTrimmer() {
    const std::int64_t held = reservation_ ? reservation_->held() : 0;
    const auto size = static_cast<std::int64_t>(bitmap_.RowBytes()) * bitmap_.Height();
    if (std::max(held, size) > kKeptScratchBytes) bitmap_ = Bitmap();
  }
  ScratchTrimmer(const ScratchTrimmer&) = delete;
  ScratchTrimmer& operator=(const ScratchTrimmer&) = delete;

 private:
  Bitmap& bitmap_;
  const std::optional<PixelReservation>& reservation_;
};

// The file's own record from a decoded bitmap, and with `tolerant` the tolerant record too;
// the own record first, taken so that the bitmap stays whole for the other.
bool FingerprintBitmap(Bitmap& bitmap, bool cut_fields, FingerprintRecord& record,
                       std::optional<FingerprintRecord>* tolerant) {
  if (tolerant == nullptr) return ComputeFingerprint(bitmap, cut_fields, record);
  const bool made = cut_fields ? ComputeCutFingerprintOf(bitmap, record)
                               : ComputeFingerprint(bitmap, false, record);
  return made && ComputeTolerantRecord(bitmap, tolerant->emplace());
}

std::optional<Refusal> Fingerprint(const std::string& path, const FingerprintOptions& options,
                                   Bitmap& bitmap, FingerprintRecord& record, FileDigests& digests,
                                   std::optional<FingerprintRecord>& tolerant) {
  std::optional<PixelReservation> reservation;
  Digest128 content;
  ImageLimits limits;
  limits.content_digest = &content;
  if (options.pixel_budget != nullptr) {
    reservation.emplace(*options.pixel_budget);
    limits.reservation = &*reservation;
  }
  const ScratchTrimmer trimmer(bitmap, reservation);
  // JPEG rows go straight into the grid (or the border cut's shrunk copy): no whole bitmap.
  FingerprintRows rows(options.cut_fields, bitmap, options.tolerant_record);
  PixelDigestRows digested_rows(rows);
  if (LoadImageRows(path, digested_rows, options.extra_formats, limits, options.raw_formats)) {
    if (!rows.Finish(record)) return TooSmall(path);
    if (options.tolerant_record && !rows.FinishTolerant(tolerant.emplace())) return TooSmall(path);
    digests = {.content = content, .pixels = digested_rows.Finish()};
    return std::nullopt;
  }
  LoadImageAsBitmap(path, bitmap, options.extra_formats, limits, options.raw_formats);
  if (bitmap.Width() == 0 || bitmap.Height() == 0) {
    return Refusal{RefusalKind::kNotAnImage, NotAnImageText(path, options.extra_formats)};
  }
  // Before the fingerprint, which may cut the borders off the bitmap in place.
  digests = {.content = content, .pixels = PixelDigestOf(bitmap)};
  if (!FingerprintBitmap(bitmap, options.cut_fields, record,
                         options.tolerant_record ? &tolerant : nullptr)) {
    return TooSmall(path);
  }
  return std::nullopt;
}

}  // namespace

FingerprintOutcome FingerprintFile(const std::string& path, const FingerprintOptions& options) {
  Bitmap bitmap;
  return FingerprintFile(path, options, bitmap);
}

FingerprintOutcome FingerprintFile(const std::string& path, const FingerprintOptions& options,
                                   Bitmap& scratch) {
  FingerprintRecord record;
  FileDigests digests;
  std::optional<FingerprintRecord> tolerant;
  try {
    if (std::optional<Refusal> refusal =
            Fingerprint(path, options, scratch, record, digests, tolerant)) {
      return *refusal;
    }
  } catch (const IoError& error) {
    return Refusal{RefusalKind::kUnreadable, error.what()};
  } catch (const Error& error) {
    return Refusal{RefusalKind::kUndecodable, error.what()};
  } catch (const std::bad_alloc&) {
    return Refusal{RefusalKind::kOutOfMemory, "Out of memory while decoding " + path};
  }
  record.FileSize = StoredFileSize(path);
  if (tolerant) tolerant->FileSize = record.FileSize;
  return {record, digests, tolerant};
}

}  // namespace duovex
