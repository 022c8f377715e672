#include "image/extra_format_decoders.h"
#include "image/extra_format_heads.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "tests/fuzz/image_fuzz.h"
#include "tests/image/fixtures/extra_format_fixtures.h"
#include "tests/image/fixtures/forged_fixtures.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  using namespace duovex::test;
  const duovex::Bitmap picture = duovex::fuzz::SeedPattern();
  std::vector<duovex::fuzz::Seed> seeds;
  // Only the codings this libheif can encode; it decodes whatever it encodes.
  if (std::string heic = HeifOf(picture, false); !heic.empty()) {
    seeds.push_back({"picture.heic", heic});
  }
  if (std::string avif = HeifOf(picture, true); !avif.empty()) {
    seeds.push_back({"picture.avif", avif});
  }
  // Grids whose tiles repeat one coded tile, by item and by place.
  seeds.push_back({"grid-shared-item.heic", HeifGridBoxes({.tiles = 6, .shared_item = true})});
  seeds.push_back({"grid-shared-data.heic", HeifGridBoxes({.tiles = 6, .shared_data = true})});
  seeds.push_back({"grid.heic", HeifGridBoxes({.tiles = 6})});
  return seeds;
}

}  // namespace

// Two leaks inside the codec libraries, not in the glue, whose handles all have owners: the
// HEVC encoder keeps a block until exit after writing the seeds, and the AV1 decoder loses a
// small buffer when libheif abandons a damaged stream.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265.so\nleak:libdav1d.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  duovex::fuzz::CheckHead(duovex::CheckHeifHead, data, size, "fuzz.heif");
  duovex::fuzz::DecodeOrRefuse(duovex::DecodeHeif, data, size, "fuzz.heif");
  return 0;
}
