/*
 * Runs each input through the icon head check and then, whatever that said, through the decoder;
 * the seeds hold bitmap images, a PNG image and a mix of both.
 */
#include "image/ico_decoder.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/image_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using duovex::test::DibHeaderBytes;
  using duovex::test::IconImage;
  using duovex::test::MakeIco;
  using duovex::test::PackRows;
  // A 2 x 2 icon of 32 bits with alpha, and one of 4 bits with a mask.
  const std::string alpha_pixels = PackRows(
      {std::string("\0\0\xFF\xFF\0\xFF\0\x80", 8), std::string("\xFF\0\0\0\1\2\3\xFF", 8)});
  // One bit per pixel, highest bit first: 0x40 marks the second pixel of its row and 0x80 the
  // first.
  const std::string mask = PackRows({"\x40", "\x80"});
  // The height is 4 for a 2-row icon because an icon's bitmap header counts the colour rows and
  // the mask rows together.
  const std::string dib32 =
      DibHeaderBytes({.width = 2, .height = 4, .bits = 32}) + alpha_pixels + mask;
  // Each pixel is half a byte, the left one in the high half, so 0x10 reads as palette entries 1,
  // 0 and 0x01 as 0, 1.
  const std::string dib4 =
      DibHeaderBytes({.width = 2, .height = 4, .bits = 4, .palette = {{0, 0, 0}, {0, 0, 255}}}) +
      PackRows({"\x10", "\x01"}) + mask;
  const std::string png = duovex::test::EncodePng(1, 2, {255, 0, 0, 255, 0, 0, 255, 128});
  return {
      {"alpha.ico", MakeIco({{dib32, 32}})},
      {"mask.ico", MakeIco({{dib4, 4}})},
      {"png.ico", MakeIco({{png, 32}})},
      {"three.ico", MakeIco({{dib4, 4}, {png, 32}, {dib32, 32}})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duovex::fuzz::CheckHead(duovex::CheckIcoHead, data, size, "fuzz.ico");
  duovex::fuzz::DecodeOrRefuse(duovex::DecodeIco, data, size, "fuzz.ico");
  return 0;
}
