// Which camera stamps are surely one shot: the capture time to the second, and the model as
// a camera's EXIF and LibRaw each write it, compared letter case, spaces and the maker aside.
// Anything unknown or unclear is not one shot.

#include <gtest/gtest.h>

#include "core/working_sets.h"
#include "results/camera_shots.h"

namespace duovex {
namespace {

TEST(CameraShots, SameShotOnlyWhenTimeAndCameraClearlyAgree) {
  const ShotStamp raw = {.make = "Nikon", .model = "D850", .capture_time = 1717237230};
  struct Case {
    const char* name;
    ShotStamp jpeg;
    bool same;
  };
  const Case cases[] = {
      {.name = "maker repeated in the model",
       .jpeg = {.make = "NIKON CORPORATION", .model = "NIKON D850", .capture_time = 1717237230},
       .same = true},
      {.name = "letter case and spaces",
       .jpeg = {.make = "nikon", .model = " d 850 ", .capture_time = 1717237230},
       .same = true},
      {.name = "a second apart",
       .jpeg = {.make = "NIKON CORPORATION", .model = "NIKON D850", .capture_time = 1717237231},
       .same = false},
      {.name = "another model",
       .jpeg = {.make = "NIKON CORPORATION", .model = "NIKON D8500", .capture_time = 1717237230},
       .same = false},
      {.name = "another maker, same model name",
       .jpeg = {.make = "Other", .model = "D850", .capture_time = 1717237230},
       .same = false},
      {.name = "no model",
       .jpeg = {.make = "Nikon", .model = "", .capture_time = 1717237230},
       .same = false},
      {.name = "no time",
       .jpeg = {.make = "Nikon", .model = "D850", .capture_time = 0},
       .same = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SameShotStamp(raw, c.jpeg), c.same);
    EXPECT_EQ(SameShotStamp(c.jpeg, raw), c.same);
  }
  EXPECT_FALSE(SameShotStamp({}, {}));  // two unknown stamps are not one shot
}

TEST(CameraShots, NormalModelDropsOnlyALeadingMakerWord) {
  EXPECT_EQ(NormalModel("Canon", "Canon EOS R5"), "eosr5");
  EXPECT_EQ(NormalModel("Canon", "EOS R5"), "eosr5");
  EXPECT_EQ(NormalModel("SONY", "ILCE-7M3"), "ilce7m3");
  EXPECT_EQ(NormalModel("Nikon", "Nikon"), "nikon");  // nothing left would match anything
}

TEST(CameraShots, UnreadableOrMissingFilesAreMarkedNothing) {
  WorkingSets sets;
  sets.files = {{.path = "/no/such/folder/a.dng"},
                {.path = "/no/such/other/b.jpg"},
                {.path = "/no/such/folder/a.jpg"}};
  sets.pairs = {{.first = 0, .second = 1, .camera_shot = 1}, {.first = 0, .second = 2}};
  MarkCameraShots(sets);
  EXPECT_EQ(sets.pairs[0].camera_shot, 0);  // a stale mark is cleared
  EXPECT_EQ(sets.pairs[1].camera_shot, 0);  // twins by name need no mark
}

}  // namespace
}  // namespace duovex
