// The bundle format: what is written comes back exactly; a damaged or hostile bundle is refused
// as a whole or entry by entry, each time with a message that says why.

#include <gtest/gtest.h>

#include <functional>

#include "bundle/bundle_file.h"
#include "core/error.h"
#include "db/companion_file.h"
#include "tests/bundle/bundle_tree.h"

namespace duovex::test {
namespace {

// Encodes a whole bundle in memory: the header for root "/pictures", the entries in the order
// given, then an end mark that carries their true count and calls the bundle complete. With
// `trailer` false the bytes stop right after the last entry, as they would if writing had been
// broken off.
std::string Bundle(const std::vector<BundleEntry>& entries, bool trailer = true) {
  std::string bytes = EncodeBundleHeader("/pictures");
  for (const BundleEntry& entry : entries) bytes += EncodeBundleEntry(entry);
  if (trailer) bytes += EncodeBundleTrailer(entries.size(), true);
  return bytes;
}

BundleEntry WithPath(const std::string& path) { return SampleEntry(path); }

// Entries are compared by encoding them again, so any field that the encoding holds counts without
// being named here. One entry has only a plain record, the other both records and a pixel digest,
// which covers the optional parts absent and present.
TEST(BundleFile, EntriesComeBackExactly) {
  BundleEntry both = SampleEntry("a/b c.jpg");
  both.cut = both.plain;
  // The cut record starts as a copy of the plain one and is then changed, so a reader that mixed
  // the two up would fail. 0.25 has an exact binary form, which lets the check below use plain
  // equality.
  both.cut->CropTop = 0.25f;
  both.cut->CropState = kCropStateDone;
  both.digests.pixels = Digest128{.high = 7, .low = 8};
  const std::string bytes = Bundle({SampleEntry("x.gif"), both});
  const BundleContents contents = ParseBundle(bytes, "b.dvb");
  EXPECT_TRUE(contents.problems.empty());
  EXPECT_TRUE(contents.has_trailer && contents.complete);
  EXPECT_EQ(contents.root, "/pictures");
  ASSERT_EQ(contents.entries.size(), 2u);
  EXPECT_EQ(EncodeBundleEntry(contents.entries[0]), EncodeBundleEntry(SampleEntry("x.gif")));
  EXPECT_EQ(EncodeBundleEntry(contents.entries[1]), EncodeBundleEntry(both));
  EXPECT_EQ(contents.entries[1].cut->CropTop, 0.25f);
  EXPECT_EQ(contents.entries[1].digests, both.digests);
  // The value is odd and above 2^60, where neighbouring doubles lie 256 apart, so a time that
  // passed through a double or was rounded to microseconds would not compare equal.
  EXPECT_EQ(contents.entries[0].mtime_ns, 1'600'000'000'123'456'789);
}

// Offsets into a bundle of three sample entries.
std::size_t HeaderSize() { return EncodeBundleHeader("/pictures").size(); }
// Holds for the entry "one.jpg", which comes first in the bundles damaged below. HeaderSize() +
// EntrySize() is therefore the offset where their second entry begins.
std::size_t EntrySize() { return EncodeBundleEntry(SampleEntry("one.jpg")).size(); }

// One way to spoil an otherwise good bundle: `damage` edits the encoded bytes in place, and
// `message` is a part of the error text that must come of it.
struct WholeRefusal {
  // Becomes the suffix of the generated test's name, so it may hold only letters and digits and
  // must be unique within its suite.
  const char* name;
  std::function<void(std::string&)> damage;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as a dump of the struct's raw bytes.
void PrintTo(const WholeRefusal& c, std::ostream* out) { *out << c.name; }

class RefusedBundle : public ::testing::TestWithParam<WholeRefusal> {};

// FAIL() records the failure and returns without throwing, so an accepted bundle never reaches the
// handler. An exception of another type is not caught here and fails the test as well.
TEST_P(RefusedBundle, IsRefusedAsAWholeWithItsCause) {
  std::string bytes = Bundle({SampleEntry("one.jpg")});
  GetParam().damage(bytes);
  try {
    ParseBundle(bytes, "b.dvb");
    FAIL() << "accepted";
  } catch (const FormatError& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
  }
}

// Each edit hits a different part of the header and has to give the message for that part. The
// last case keeps 15 bytes, which still include the bytes 3 and 8 that the magic and version cases
// change, so the complaint must be about the missing rest.
INSTANTIATE_TEST_SUITE_P(
    Bundles, RefusedBundle,
    ::testing::Values(WholeRefusal{.name = "Empty",
                                   .damage = [](std::string& b) { b.clear(); },
                                   .message = "not a fingerprint bundle"},
                      WholeRefusal{.name = "OtherMagic",
                                   .damage = [](std::string& b) { b[3] = 'Y'; },
                                   .message = "not a fingerprint bundle"},
                      WholeRefusal{.name = "NewerVersion",
                                   .damage = [](std::string& b) { b[8] = 2; },
                                   .message = "newer than this program reads"},
                      WholeRefusal{.name = "HeaderCheck",
                                   .damage = [](std::string& b) { b[HeaderSize() - 6] ^= 1; },
                                   .message = "damaged header"},
                      WholeRefusal{.name = "CutInHeader",
                                   .damage = [](std::string& b) { b.resize(15); },
                                   .message = "cut off inside its header"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike WholeRefusal, a case here builds its own bytes, because some kinds of damage are made
// before encoding (a bad path or size) and others after it (a flipped or missing byte).
struct EntryDamage {
  const char* name;
  std::function<std::string()> bytes;
  std::size_t kept;     // entries read
  const char* problem;  // part of the one problem reported
};

void PrintTo(const EntryDamage& c, std::ostream* out) { *out << c.name; }

class DamagedEntries : public ::testing::TestWithParam<EntryDamage> {};

// A damaged entry must cost only what cannot be read: the call does not throw, the expected number
// of entries survives, and at least one problem names the cause. More than one problem is allowed.
TEST_P(DamagedEntries, AreSkippedOneByOneWithAMessage) {
  const BundleContents contents = ParseBundle(GetParam().bytes(), "b.dvb");
  EXPECT_EQ(contents.entries.size(), GetParam().kept);
  // Fatal on purpose, since front() is called further down and needs a non-empty list.
  ASSERT_FALSE(contents.problems.empty());
  bool named = false;
  for (const std::string& problem : contents.problems) {
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the bundle's name.
    EXPECT_EQ(problem.rfind("b.dvb: ", 0), 0u) << problem;
    named = named || problem.find(GetParam().problem) != std::string::npos;
  }
  EXPECT_TRUE(named) << contents.problems.front();
  // Whatever was damaged, no entry with a path that leads out of the root may be among those
  // handed back.
  for (const BundleEntry& entry : contents.entries) EXPECT_EQ(PathEscapeReason(entry.path), "");
}

// Puts the entry under test between two good ones. A `kept` of 2 then proves that the reader went
// on to "three.jpg" after refusing the middle one.
std::string ThreeWith(const BundleEntry& middle) {
  return Bundle({SampleEntry("one.jpg"), middle, SampleEntry("three.jpg")});
}

// The size is set before encoding, so the entry's check value fits it and the refusal has to come
// from the size itself.
BundleEntry Sized(std::int64_t size) {
  BundleEntry entry = SampleEntry("big.jpg");
  entry.size = size;
  return entry;
}

INSTANTIATE_TEST_SUITE_P(
    Bundles, DamagedEntries,
    ::testing::Values(EntryDamage{.name = "CutInsideAnEntry",
                                  .bytes =
                                      [] {
                                        // Keeps the header, the whole first entry and 100 bytes of
                                        // the second. Messages count entries from 1, hence "entry
                                        // 2".
                                        return Bundle(
                                                   {SampleEntry("one.jpg"), SampleEntry("two.jpg")})
                                            .substr(0, HeaderSize() + EntrySize() + 100);
                                      },
                                  .kept = 1,
                                  .problem = "cut off inside entry 2"},
                      EntryDamage{.name = "NoEndMark",
                                  .bytes = [] { return Bundle({SampleEntry("one.jpg")}, false); },
                                  .kept = 1,
                                  .problem = "no end mark"},
                      EntryDamage{.name = "BadCheckValue",
                                  .bytes =
                                      [] {
                                        std::string b = ThreeWith(SampleEntry("two.jpg"));
                                        // Flips one bit at byte 40 of the second entry. The
                                        // entry's extent can still be read, so only this entry is
                                        // lost and the third is kept.
                                        b[HeaderSize() + EntrySize() + 40] ^= 0x10;
                                        return b;
                                      },
                                  .kept = 2,
                                  .problem = "entry 2 skipped: its check value does not match"},
                      EntryDamage{.name = "ParentPart",
                                  .bytes = [] { return ThreeWith(WithPath("a/../../etc/passwd")); },
                                  .kept = 2,
                                  .problem = "leaves its root"},
                      EntryDamage{.name = "AbsolutePath",
                                  .bytes = [] { return ThreeWith(WithPath("/etc/passwd")); },
                                  .kept = 2,
                                  .problem = "is absolute"},
                      EntryDamage{.name = "EmptyPart",
                                  .bytes = [] { return ThreeWith(WithPath("a//b.jpg")); },
                                  .kept = 2,
                                  .problem = "empty or '.' part"},
                      EntryDamage{.name = "NegativeSize",
                                  .bytes = [] { return ThreeWith(Sized(-5)); },
                                  .kept = 2,
                                  .problem = "size -5 is impossible"},
                      EntryDamage{.name = "AbsurdSize",
                                  .bytes = [] { return ThreeWith(Sized(std::int64_t{1} << 50)); },
                                  .kept = 2,
                                  .problem = "is impossible"},
                      EntryDamage{.name = "NoRecord",
                                  .bytes =
                                      [] {
                                        BundleEntry entry = SampleEntry("two.jpg");
                                        // SampleEntry sets no cut record, so without the plain one
                                        // the entry has neither.
                                        entry.plain.reset();
                                        return ThreeWith(entry);
                                      },
                                  .kept = 2,
                                  .problem = "holds no fingerprint"},
                      EntryDamage{.name = "AbsurdLength",
                                  .bytes =
                                      [] {
                                        std::string b = ThreeWith(SampleEntry("two.jpg"));
                                        // Byte 7 of the second entry takes part in its length.
                                        // Once that is absurd the start of the next entry cannot
                                        // be found, so the intact third entry is lost too and
                                        // `kept` is 1, not 2.
                                        b[HeaderSize() + EntrySize() + 7] = '\x7F';
                                        return b;
                                      },
                                  .kept = 1,
                                  .problem = "damaged after entry 1"},
                      EntryDamage{.name = "BytesAfterTheEnd",
                                  .bytes = [] { return Bundle({SampleEntry("one.jpg")}) + "x"; },
                                  .kept = 1,
                                  .problem = "after the end mark"},
                      EntryDamage{.name = "EndMarkMiscounts",
                                  .bytes =
                                      [] {
                                        // Put together by hand because Bundle() always writes the
                                        // true count. The end mark claims 5 entries where 1
                                        // exists, and the entry that was read is still kept.
                                        return EncodeBundleHeader("/pictures") +
                                               EncodeBundleEntry(SampleEntry("one.jpg")) +
                                               EncodeBundleTrailer(5, true);
                                      },
                                  .kept = 1,
                                  .problem = "counts 5 entries, 1 were found"}),
    [](const auto& info) { return std::string(info.param.name); });

// PathEscapeReason answers with an empty string when a path is acceptable, so emptiness is
// compared with `below`.
TEST(BundleFile, PathsBelowTheRootOnlyPass) {
  struct Case {
    const char* path;
    bool below;
  };
  // The rule works on whole parts between slashes: "..a/b.." passes because neither part is
  // exactly "..", while "a/.." is refused although it would only lead back to the root. "a/" fails
  // for its empty last part, and a newline is refused anywhere.
  const Case cases[] = {{.path = "a.jpg", .below = true},   {.path = "a/b/c.jpg", .below = true},
                        {.path = "..a/b..", .below = true}, {.path = "", .below = false},
                        {.path = "..", .below = false},     {.path = "a/..", .below = false},
                        {.path = "./a", .below = false},    {.path = "a/", .below = false},
                        {.path = "/a", .below = false},     {.path = "a\nb", .below = false}};
  for (const Case& c : cases) EXPECT_EQ(PathEscapeReason(c.path).empty(), c.below) << c.path;
}

}  // namespace
}  // namespace duovex::test
