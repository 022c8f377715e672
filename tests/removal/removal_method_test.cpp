#include <gtest/gtest.h>

#include "removal/removal.h"

namespace duovex {
namespace {

// The two stored boxes read as one choice of three; a ticked trash box is never an erase.
TEST(MethodOf, TheTrashBoxWinsWheneverItIsTicked) {
  const struct {
    bool allow_garbage;
    bool use_trash;
    RemovalMethod method;
  } rows[] = {
      {.allow_garbage = true, .use_trash = false, .method = RemovalMethod::kGarbage},
      {.allow_garbage = false, .use_trash = false, .method = RemovalMethod::kErased},
      {.allow_garbage = true, .use_trash = true, .method = RemovalMethod::kTrash},
      {.allow_garbage = false, .use_trash = true, .method = RemovalMethod::kTrash},
  };
  for (const auto& row : rows) {
    Settings settings;
    settings.AllowGarbage = row.allow_garbage;
    settings.UseSystemTrash = row.use_trash;
    EXPECT_EQ(MethodOf(settings), row.method)
        << "AllowGarbage " << row.allow_garbage << ", UseSystemTrash " << row.use_trash;
  }
}

}  // namespace
}  // namespace duovex
