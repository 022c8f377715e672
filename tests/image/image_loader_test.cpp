/*
 * Checks how a path becomes a bitmap: the extension picks a decoder, the file is read, and the
 * result or a typed error comes back. The tests write small encoded files into a temporary folder
 * and pass their paths to LoadImageAsBitmap. Besides pixels and exceptions they watch the process
 * from outside through /proc/self, to prove how much was read and that no descriptor stays open,
 * so they need Linux.
 */
#include "image/image_loader.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/error.h"
#include "image/image_file.h"
#include "image/image_kind.h"
#include "tests/image/decoder_test_support.h"
#include "tests/image/fixtures/image_fixtures.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {
namespace {

// Case is ignored, and the extension starts at the last dot of the last path component: a.b.Gif is
// a GIF, while the dot in /pics.jpg/image belongs to a folder and counts for nothing. The trailing
// space in "photo.jpg " makes it a different extension.
TEST(ImageKindTest, ExtensionAloneChoosesTheDecoder) {
  struct Case {
    const char* path;
    ImageKind kind;
  };
  const Case cases[] = {
      {.path = "photo.JpEg", .kind = ImageKind::kJpeg},
      {.path = "photo.jpeg", .kind = ImageKind::kJpeg},
      {.path = "photo.JPG", .kind = ImageKind::kJpeg},
      {.path = "a.b.Gif", .kind = ImageKind::kGif},
      {.path = "/x/icon.ico", .kind = ImageKind::kIco},
      {.path = "/x/scan.BMP", .kind = ImageKind::kBmp},
      {.path = "photo.jpe", .kind = ImageKind::kNone},
      {.path = "photo", .kind = ImageKind::kNone},
      {.path = "photo.", .kind = ImageKind::kNone},
      {.path = "/pics.jpg/image", .kind = ImageKind::kNone},
      {.path = "/pics.old/image", .kind = ImageKind::kNone},
      // A colon is an ordinary character on Linux, not a separator.
      {.path = "/x/a:b.gif", .kind = ImageKind::kGif},
      {.path = "/x/a.gif:b", .kind = ImageKind::kNone},
      {.path = "photo.png", .kind = ImageKind::kNone},
      {.path = "photo.jpg ", .kind = ImageKind::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageKindOf(c.path), c.kind) << c.path;
}

TEST(ImageLoaderTest, LoadsEachFormatFromItsFile) {
  TempFolder folder;
  const std::string bmp =
      MakeBmp({.width = 1, .height = 1, .bits = 24, .pixels = PackRows({"\x01\x02\x03"})});
  const std::string gif = EncodeGif({.screen_width = 2,
                                     .screen_height = 1,
                                     .global_map = {{1, 2, 3}, {4, 5, 6}},
                                     .frames = {{.width = 2, .height = 1, .indexes = {1, 0}}}});
  const std::string ico = MakeIco({{DibHeaderBytes({.width = 1, .height = 2, .bits = 24}) +
                                        PackRows({"\x07\x08\x09"}) + PackRows({"\0"}),
                                    24}});
  const std::string jpg = EncodeJpeg(FlatPicture(8, 8, 0x505050));
  struct Case {
    const char* name;
    // Refers to the strings built above, which outlive the table.
    const std::string& bytes;
    std::vector<std::uint32_t> pixels;
  };
  const Case cases[] = {
      {.name = "a.bmp", .bytes = bmp, .pixels = {0x030201}},
      {.name = "a.GIF", .bytes = gif, .pixels = {0x040506, 0x010203}},
      {.name = "a.Ico", .bytes = ico, .pixels = {0x090807}},
      {.name = "a.jpeg", .bytes = jpg, .pixels = std::vector<std::uint32_t>(64, 0x505050)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with another size, so the load must replace both the dimensions and the pixels.
    Bitmap bitmap(3, 3);
    LoadImageAsBitmap(folder.Write(c.name, c.bytes), bitmap);
    EXPECT_EQ(RgbPixels(bitmap), c.pixels);
  }
}

TEST(ImageLoaderTest, OtherExtensionsGiveAnEmptyBitmapWithoutReadingTheFile) {
  TempFolder folder;
  // A valid PNG, so the empty result comes from the extension and not from damaged data. The
  // missing .tif below must not throw either, which shows that the file is not even opened.
  const std::string png = folder.Write("a.png", EncodePng(1, 1, {1, 2, 3, 255}));
  Bitmap bitmap(4, 4);
  LoadImageAsBitmap(png, bitmap);
  EXPECT_TRUE(bitmap.Empty());
  LoadImageAsBitmap(folder.path() + "missing.tif", bitmap);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(ImageLoaderTest, ContentOfAnotherFormatIsRefusedNotSniffed) {
  TempFolder folder;
  const std::string bmp =
      MakeBmp({.width = 1, .height = 1, .bits = 24, .pixels = PackRows({"\x01\x02\x03"})});
  for (const char* name : {"bmp-with-jpeg-extension.jpg", "bmp-with-gif-extension.gif",
                           "bmp-with-icon-extension.ico"}) {
    // The same bytes load as a.bmp in the test above; here the extension alone makes them wrong.
    Bitmap bitmap;
    EXPECT_THROW(LoadImageAsBitmap(folder.Write(name, bmp), bitmap), FormatError) << name;
  }
}

TEST(ImageLoaderTest, FailuresNameTheFileAndLeaveAnEmptyBitmap) {
  TempFolder folder;
  const std::string damaged = folder.Write("damaged.jpg", "\xFF\xD8\xFF\xE0 not really");
  Bitmap bitmap(7, 7);
  try {
    LoadImageAsBitmap(damaged, bitmap);
    FAIL() << "no exception";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find(damaged), std::string::npos) << e.what();
  }
  // The bitmap was 7 x 7 before the call, so the failed load itself must have emptied it.
  EXPECT_TRUE(bitmap.Empty());

  try {
    LoadImageAsBitmap(folder.path() + "missing.gif", bitmap);
    FAIL() << "no exception";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), ENOENT);
  }
  try {
    LoadImageAsBitmap(folder.MakeFolder("folder.bmp"), bitmap);
    FAIL() << "no exception";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), EISDIR);
  }
}

// Bytes this process has read so far, by the kernel's count.
std::uint64_t BytesReadByThisProcess() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  // Lines have the form "rchar: 1234", and >> stops at white space, so the colon stays part of the
  // key.
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  ADD_FAILURE() << "no rchar in /proc/self/io";
  return 0;
}

// Files whose start already shows them wrong for their size are refused after one small read:
// each is made sparse, so a file of many megabytes costs no disk, but reading it whole would
// show in the process's read count.
TEST(ImageLoaderTest, TheHeadIsCheckedBeforeTheRestIsRead) {
  TempFolder folder;
  std::string jpeg = EncodeJpeg(FlatPicture(16, 16, 0x336699));
  // FF C0 starts the baseline frame header. Two marker bytes, two length bytes and one precision
  // byte come before the height, hence the offset 5; height and width follow as big-endian 16-bit
  // numbers.
  const std::size_t frame = jpeg.find("\xFF\xC0");
  jpeg.replace(frame + 5, 4, "\x17\x70\xFD\xE8");  // 6,000 rows of 65,000 pixels
  std::string bmp = MakeBmp({.width = 1, .height = 1, .pixels = PackRows({"\0\0\0"})});
  // The width stands at offset 18, after the 14-byte file header and the 4-byte size of the info
  // header, and the height follows it. Both are little-endian: 40 1F 00 00 is 0x1F40 = 8,000. The
  // explicit length keeps the zero bytes.
  bmp.replace(18, 8, std::string("\x40\x1F\0\0\x40\x1F\0\0", 8));  // 8,000 x 8,000
  constexpr std::uint64_t kLarge = 64 << 20;
  struct Case {
    const char* name;
    std::string head;
    std::uint64_t size;
  };
  // An empty head leaves a file of zeros without a signature. The other heads are well formed but
  // promise more data than the file holds: the icon entry claims 0x7FFFFFF0 bytes in a file of 64
  // MiB.
  const std::vector<Case> cases = {
      {.name = "zeros.bmp", .head = "", .size = kLarge},
      {.name = "zeros.jpg", .head = "", .size = kLarge},
      {.name = "zeros.gif", .head = "", .size = kLarge},
      {.name = "zeros.ico", .head = "", .size = kLarge},
      {.name = "pixels-beyond-the-file.bmp", .head = bmp, .size = kLarge},
      {.name = "entry-beyond-the-file.ico",
       .head = MakeIco({{EncodePng(1, 1, {0, 0, 0, 255}), 32}})
                   .replace(6 + 8, 4, "\xF0\xFF\xFF\x7F"),  // the entry's size
       .size = kLarge},
      {.name = "blocks-beyond-the-file.jpg", .head = jpeg, .size = 2 << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write(c.name, c.head);
    // Growing the file fills it with zeros that take no disk blocks.
    std::filesystem::resize_file(path, c.size);
    const std::uint64_t before = BytesReadByThisProcess();
    Bitmap bitmap;
    EXPECT_THROW(LoadImageAsBitmap(path, bitmap), FormatError);
    // The difference also contains the earlier read of /proc/self/io itself, so the bound leaves
    // room beyond a single head.
    EXPECT_LT(BytesReadByThisProcess() - before, 2 * kImageHeadBytes);
    std::filesystem::remove(path);
  }
}

int OpenDescriptors() {
  // The count includes ".", ".." and the descriptor that opendir itself uses. They add the same
  // amount to each call, so results are good for comparing with each other, not as absolute
  // numbers.
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

TEST(ImageLoaderTest, NoFileStaysOpenAfterSuccessOrFailure) {
  TempFolder folder;
  const std::vector<std::string> paths = {
      folder.Write("good.jpg", EncodeJpeg(FlatPicture(8, 8, 0))),
      folder.Write("bad.jpg", "\xFF\xD8\xFF"),
      folder.Write("bad.gif", "GIF89a"),
      folder.Write("bad.bmp", "BM"),
      folder.Write("good.gif", EncodeGif({.screen_width = 1,
                                          .screen_height = 1,
                                          .global_map = {{0, 0, 0}},
                                          .frames = {{.width = 1, .height = 1, .indexes = {0}}}})),
  };
  // Taken after the files are written. Five files in three rounds make 15 loads, so a leak of one
  // descriptor per load would raise the count by 15; whether a load succeeds does not matter here.
  const int before = OpenDescriptors();
  for (int round = 0; round < 3; ++round) {
    for (const std::string& path : paths) {
      Bitmap bitmap;
      try {
        LoadImageAsBitmap(path, bitmap);
      } catch (const Error&) {
      }
    }
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace duovex::test
