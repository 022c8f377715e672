// Arbitrary bytes as the companion of refused files: the parser must refuse them or return
// what, written again, gives exactly the same bytes; it never crashes or allocates from a count
// or a length it has not checked against the bytes present.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "db/refused_files.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

std::vector<duovex::fuzz::Seed> MakeSeeds() {
  const duovex::RefusedStamp refused{.stamp = {.size = 1234,
                                               .mtime_ns = 1'600'000'000'000'000'000,
                                               .cut_fields = true,
                                               .ctime_ns = 1'600'000'001'000'000'000,
                                               .inode = 77},
                                     .extra_formats = true};
  return {
      {"empty", duovex::FormatRefusals({})},
      {"one", duovex::FormatRefusals({{"/pics/bad.jpg", refused}})},
      {"two", duovex::FormatRefusals({{"/a/x.gif", refused}, {"/a/y\r\n.bmp", refused}})},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  duovex::fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<duovex::RefusedFiles> parsed = duovex::ParseRefusals(bytes);
  if (parsed && duovex::FormatRefusals(*parsed) != bytes) std::abort();
  return 0;
}
