/*
 * Fuzzes the BMP reader through two entry points, the check of the file head and the full decode.
 * Each input goes through both in turn under the same name. The seeds are small valid-looking
 * images built in code, one for each of several header sizes, bit depths and compressions, and
 * they are handed over at start-up to be written if asked for.
 */
#include "image/bmp_decoder.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using duovex::test::DibLayout;
  using duovex::test::MakeBmp;
  using duovex::test::PackRows;
  const std::vector<std::array<std::uint8_t, 3>> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
  // The run-length seeds reach several kinds of code. In rle8, 3 1 is a run of three pixels of
  // colour 1, 0 0 ends the row, 0 3 copies the pixels 2 1 0 plus a padding byte, 0 2 1 0 moves one
  // pixel right, and 0 1 ends the image. Their explicit lengths keep the zero bytes, where a plain
  // literal would stop at the first.
  return {
      {"rgb24.bmp", MakeBmp({.width = 2,
                             .height = 2,
                             .bits = 24,
                             .pixels = PackRows({"\1\2\3\4\5\6", "\7\10\11\12\13\14"})})},
      {"pal1.bmp", MakeBmp({.width = 9,
                            .height = 2,
                            .bits = 1,
                            .palette = {{0, 0, 0}, {255, 255, 255}},
                            .pixels = PackRows({"\xAA\x80", "\x55\x00"})})},
      {"pal4_core.bmp", MakeBmp({.header_size = 12,
                                 .width = 3,
                                 .height = 1,
                                 .bits = 4,
                                 .palette = palette,
                                 .pixels = PackRows({"\x01\x20"})})},
      {"rle8.bmp", MakeBmp({.width = 4,
                            .height = 2,
                            .bits = 8,
                            .compression = 1,
                            .palette = palette,
                            .pixels = std::string("\3\1\0\0\0\3\2\1\0\0\0\2\1\0\0\1", 16)})},
      {"rle4.bmp", MakeBmp({.width = 4,
                            .height = 2,
                            .bits = 4,
                            .compression = 2,
                            .palette = palette,
                            .pixels = std::string("\4\x12\0\0\0\4\x21\x20\0\0\0\1", 12)})},
      {"bitfields16.bmp",
       MakeBmp({.header_size = 56,
                .width = 2,
                .height = -2,
                .bits = 16,
                .compression = 3,
                .masks = {0xF800, 0x07E0, 0x001F, 0},
                .pixels = PackRows({"\xFF\xFF\x00\xF8", "\xE0\x07\x1F\x00"}, false)})},
      {"rgb32.bmp", MakeBmp({.header_size = 124,
                             .width = 1,
                             .height = 1,
                             .bits = 32,
                             .pixels = std::string("\1\2\3\4", 4)})},
  };
}

}  // namespace

// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The lambda binds the fuzzing limits and leaves the type of the head to CheckHead.
  duovex::fuzz::CheckHead(
      [](auto head, std::uint64_t file_size, const std::string& name) {
        duovex::CheckBmpHead(head, file_size, name, duovex::fuzz::kFuzzLimits);
      },
      data, size, "fuzz.bmp");
  duovex::fuzz::DecodeOrRefuse(duovex::DecodeBmp, data, size, "fuzz.bmp");
  return 0;
}
