/*
 * Checks that fingerprinting a file from disk gives the same record, byte for byte, as decoding
 * the file into a bitmap and fingerprinting that, and that a file which cannot be used comes back
 * as a refusal with a kind and a message. The pictures are painted in memory, encoded, written to
 * a temporary folder and read back through FingerprintFile, with or without a scratch bitmap
 * handed in by the caller. The last test leaves files aside and lets two threads compete for one
 * shared pixel budget.
 */
#include "image/fingerprint_file.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "core/bitmap.h"
#include "image/fingerprint.h"
#include "image/image_loader.h"
#include "image/pixel_budget.h"
#include "image/tolerant_record.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/image/painted_bitmap.h"
#include "tests/image/record_bytes.h"
#include "tests/support/temp_folder.h"

namespace duovex {
namespace {

using test::RecordBytes;

// White with one coloured rectangle that starts a quarter in and a fifth down and reaches the
// other two edges. For 120 x 80 it starts at x = 30 and y = 16, so only the left and the top have
// a flat margin for the border cut to find.
Bitmap Picture(int width, int height) {
  Bitmap picture = test::Painted(width, height, test::kWhite);
  test::Paint(picture, Rect{.left = width / 4, .top = height / 5, .right = width, .bottom = height},
              test::Colour{.blue = 40, .green = 90, .red = 200});
  return picture;
}

TEST(FingerprintFile, RefusesWithAKindAndTheMessageTheUserSees) {
  struct Case {
    const char* name;
    const char* file;
    std::optional<std::string> bytes;  // nothing: the file does not exist
    bool extra_formats = false;
    RefusalKind kind;
    std::string message_start = {};  // followed by the path; empty: containing it
  };
  // The rows fail at different stages. The extension alone settles kNotAnImage, whatever the bytes
  // are; thin.jpg is a sound JPEG whose width of 9 is one below the limit; bad.bmp has an accepted
  // extension and the right first two letters but no picture behind them.
  const Case cases[] = {
      {.name = "unknown extension",
       .file = "a.txt",
       .bytes = "hello",
       .kind = RefusalKind::kNotAnImage,
       .message_start = "Not an image file (bmp, gif, jpg, jpeg or ico): "},
      {.name = "extra format while off",
       .file = "a.png",
       .bytes = "x",
       .kind = RefusalKind::kNotAnImage,
       .message_start = "Not an image file (bmp, gif, jpg, jpeg or ico): "},
      {.name = "unknown extension with the extra formats",
       .file = "a.txt",
       .bytes = "hello",
       .extra_formats = true,
       .kind = RefusalKind::kNotAnImage,
       .message_start = "Not an image file (bmp, gif, jpg, jpeg, ico, png, webp, tif, tiff, "
                        "heic, heif, avif or jxl): "},
      {.name = "too small",
       .file = "thin.jpg",
       .bytes = test::EncodeJpeg(Picture(9, 40)),
       .kind = RefusalKind::kTooSmall,
       .message_start = "Image smaller than 10 pixels on a side: "},
      {.name = "missing",
       .file = "gone.jpg",
       .bytes = std::nullopt,
       .kind = RefusalKind::kUnreadable},
      {.name = "undecodable",
       .file = "bad.bmp",
       .bytes = "BM not really",
       .kind = RefusalKind::kUndecodable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    // For the missing file the path is only put together and nothing is written, so the refusal
    // comes from reading it.
    const std::string path = c.bytes ? folder.Write(c.file, *c.bytes) : folder.path() + c.file;
    const FingerprintOutcome outcome =
        FingerprintFile(path, {.cut_fields = true, .extra_formats = c.extra_formats});
    // Fatal, because refusal() is read right after and belongs to a failed outcome only.
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.refusal().kind, c.kind);
    if (!c.message_start.empty()) {
      // Compared whole, so the path must end the message with nothing after it.
      EXPECT_EQ(outcome.refusal().message, c.message_start + path);
    } else {
      EXPECT_NE(outcome.refusal().message.find(path), std::string::npos)
          << outcome.refusal().message;
    }
  }
}

TEST(FingerprintFile, IsTheBitmapsFingerprintWithTheFilesSizeAndGivesItsPixelsBack) {
  test::TempFolder folder;
  const std::string bytes = test::EncodeJpeg(Picture(120, 80));
  const std::string path = folder.Write("a.jpg", bytes);
  for (const bool cut_fields : {false, true}) {
    SCOPED_TRACE(cut_fields ? "cutting" : "plain");
    Bitmap bitmap;
    LoadImageAsBitmap(path, bitmap);
    FingerprintRecord expected;
    ASSERT_TRUE(ComputeFingerprint(bitmap, cut_fields, expected));
    // ComputeFingerprint sees pixels and knows no file, so the size is filled in by hand; without
    // it the byte comparison below would fail on this field.
    expected.FileSize = static_cast<std::int32_t>(bytes.size());

    // Held whole at three bytes a pixel, 120 x 80 takes 28800, far over this budget of 1000. Such
    // a picture gets through because nothing else holds a share.
    PixelBudget budget(1000);
    const FingerprintOutcome outcome =
        FingerprintFile(path, {.cut_fields = cut_fields, .pixel_budget = &budget});
    ASSERT_TRUE(outcome.ok()) << outcome.refusal().message;
    EXPECT_EQ(RecordBytes(outcome.record()), RecordBytes(expected));
    // Whatever was reserved must be given back by the time FingerprintFile returns, or later
    // pictures would wait for it.
    EXPECT_EQ(budget.used(), 0);
  }
}

// A worker decodes one picture after another into the same bitmap, larger and smaller, of
// other formats, a failing file among them: every record is the one a fresh bitmap gives.
TEST(FingerprintFile, AReusedBitmapGivesTheFreshBitmapsRecords) {
  test::TempFolder folder;
  // The frame fills 8 x 6 = 48 pixels of a 40 x 30 screen. The rest is drawn by no frame, so
  // pixels left in a reused bitmap would show up there and change the record.
  test::GifFrame corner{
      .left = 2, .top = 3, .width = 8, .height = 6, .indexes = std::vector<std::uint8_t>(48, 1)};
  const std::string gif =
      test::EncodeGif({.screen_width = 40,
                       .screen_height = 30,
                       .global_map = {{0, 0, 0}, {10, 200, 30}, {0, 0, 0}, {0, 0, 0}},
                       .frames = {corner}});
  // The order matters: the GIF comes once after a larger photo and once after a failed file and a
  // wide photo, so leftovers of each kind get their chance to leak into it.
  const std::vector<std::string> paths = {
      folder.Write("big.jpg", test::EncodeJpeg(Picture(300, 200))),
      folder.Write("corner.gif", gif),
      folder.Write("bad.bmp", "BM not really"),
      folder.Write("wide.jpg", test::EncodeJpeg(Picture(320, 40))),
      folder.Write("corner2.gif", gif),
  };
  for (const bool cut_fields : {false, true}) {
    SCOPED_TRACE(cut_fields ? "cutting" : "plain");
    const FingerprintOptions options{.cut_fields = cut_fields};
    // Declared outside the loop over the paths so that it carries its state from one file to the
    // next.
    Bitmap scratch;
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      const FingerprintOutcome reused = FingerprintFile(path, options, scratch);
      const FingerprintOutcome fresh = FingerprintFile(path, options);
      // bad.bmp is compared here too: both calls must refuse it, and only then is the record
      // comparison skipped.
      ASSERT_EQ(reused.ok(), fresh.ok());
      if (fresh.ok()) {
        EXPECT_EQ(RecordBytes(reused.record()), RecordBytes(fresh.record()));
      }
    }
  }
}

// With the tolerant record asked for, one decode gives both records: the file's own one as
// without it (byte for byte) and the tolerant one as ComputeTolerantRecord makes it from the
// whole decoded picture, through the streamed JPEG rows (larger than the cut's 200 x 200 shrink,
// a side below it, both below it) and through a whole bitmap (GIF) alike.
TEST(FingerprintFile, GivesTheTolerantRecordFromTheSameDecode) {
  test::TempFolder folder;
  test::GifFrame corner{.left = 20,
                        .top = 15,
                        .width = 60,
                        .height = 45,
                        .indexes = std::vector<std::uint8_t>(2700, 1)};
  // Every seventh pixel takes the second colour. As 60 is no multiple of 7, the dots shift from
  // row to row and the frame has detail in both directions.
  for (std::size_t i = 0; i < corner.indexes.size(); i += 7) corner.indexes[i] = 2;
  const std::string gif =
      test::EncodeGif({.screen_width = 80,
                       .screen_height = 60,
                       .global_map = {{0, 0, 0}, {10, 200, 30}, {220, 40, 90}, {0, 0, 0}},
                       .frames = {corner}});
  const std::vector<std::string> paths = {
      folder.Write("big.jpg", test::EncodeJpeg(Picture(420, 300))),
      folder.Write("wide.jpg", test::EncodeJpeg(Picture(320, 60))),
      folder.Write("small.jpg", test::EncodeJpeg(Picture(120, 80))),
      folder.Write("corner.gif", gif),
  };
  for (const bool cut_fields : {false, true}) {
    SCOPED_TRACE(cut_fields ? "cutting" : "plain");
    Bitmap scratch;
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      const FingerprintOutcome both =
          FingerprintFile(path, {.cut_fields = cut_fields, .tolerant_record = true}, scratch);
      const FingerprintOutcome own = FingerprintFile(path, {.cut_fields = cut_fields});
      ASSERT_TRUE(both.ok()) << both.refusal().message;
      ASSERT_TRUE(own.ok());
      EXPECT_EQ(RecordBytes(both.record()), RecordBytes(own.record()));
      EXPECT_FALSE(own.tolerant_record().has_value());

      Bitmap bitmap;
      LoadImageAsBitmap(path, bitmap);
      FingerprintRecord expected;
      ASSERT_TRUE(ComputeTolerantRecord(bitmap, expected));
      // As with the plain record, the size comes from the file and not from the bitmap.
      expected.FileSize = own.record().FileSize;
      ASSERT_TRUE(both.tolerant_record().has_value());
      EXPECT_EQ(RecordBytes(*both.tolerant_record()), RecordBytes(expected));
      // The white frame of the photos at the top and the left is cut off for the tolerant
      // record.
      if (path.ends_with(".jpg")) {
        EXPECT_GT(both.tolerant_record()->CropTop, 0.0f);
      }
    }
  }
}

TEST(PixelBudget, APictureThatDoesNotFitWaitsForTheOthersToFinish) {
  PixelBudget budget(100);
  // Optional, so that the reservation can be ended by reset() in the middle of the test.
  std::optional<PixelReservation> first(budget);
  first->Reserve(80);
  {
    // Alone, a picture larger than the whole budget is let through.
    PixelBudget small(10);
    PixelReservation alone(small);
    alone.Reserve(50);
    EXPECT_EQ(small.used(), 50);
  }
  std::atomic<bool> released{false};
  bool waited = false;
  // 80 are held and 50 more would make 130 of 100, so Reserve has to block here until the first
  // reservation is gone.
  std::thread second([&] {
    PixelReservation reservation(budget);
    reservation.Reserve(50);
    waited = released.load();
    reservation.Reserve(30);  // already held: no change
    EXPECT_EQ(reservation.held(), 50);
  });
  // The flag is set before the share is given back. The other way round, the second thread could
  // wake and still read false.
  released.store(true);
  first.reset();
  // waited is a plain bool written by the other thread, so it may be read only after the join.
  second.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(budget.used(), 0);
}

}  // namespace
}  // namespace duovex
