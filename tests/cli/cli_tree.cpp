/*
 * Fills a temporary folder with a fixed set of small images whose relations to each other are
 * known in advance.
 */
#include "tests/cli/cli_tree.h"

#include "tests/cli/test_images.h"

namespace duovex::test {

CliTree::CliTree() {
  home = folder.MakeFolder("home");
  // Path puts in its own slash, so trailing ones are cut before the first call to it.
  pictures = folder.MakeFolder("pictures");
  while (pictures.size() > 1 && pictures.back() == '/') pictures.pop_back();
  const RgbImage original = Picture(1, 320, 240);
  WriteJpeg(Path("sunset.jpg"), original, 90);
  folder.Write("pictures/sunset copy.jpg", ReadFile(Path("sunset.jpg")));
  WriteJpeg(Path("sunset_q60.jpg"), original, 60);
  folder.Write("pictures/sunset.bmp", BmpBytes(original));
  folder.MakeFolder("pictures/small");
  // Drawn anew as picture 1 at 160 by 120, not scaled down from the large one.
  WriteJpeg(Path("small/sunset_half.jpg"), Picture(1, 160, 120), 90);
  const RgbImage square = Picture(2, 64, 64);
  WriteGif(Path("logo.gif"), square);
  folder.Write("pictures/logo.ico", IcoBytes(square));
  WriteJpeg(Path("forest.jpg"), Picture(3, 320, 240), 90);
  WriteJpeg(Path("sea.jpg"), Picture(4, 240, 320), 90);
}

}  // namespace duovex::test
