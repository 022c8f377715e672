#pragma once
// Which file of two (or of a group) to keep when the person chooses the keeper by rules instead
// of by the rating: an ordered list of rules, each deciding only when the ones above it tie.
// Protected folders always come first and name order always last, so the choice is always
// decided. Pure: the facts of each file are gathered beforehand (results/keeper_facts.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duovex {

enum class KeeperRule {
  kProtected,
  kPreferredFolders,
  kOriginalFormat,
  kMorePixels,
  kJpegQuality,
  kLargerFile,
  kMetadata,
  kEarliestCapture,
  kShorterPath,
  kNameOrder,  // never listed: the last word when everything else ties
};

// The name a rule is written with in a rules file and in Options.ini ("preferred-folders");
// kNameOrder has "name-order", which a list may not hold.
std::string_view KeeperRuleName(KeeperRule rule);
// The rule of a listed name (surrounding blanks ignored); nothing for an unknown one.
std::optional<KeeperRule> KeeperRuleNamed(std::string_view name);
// protected, preferred-folders, original-format, more-pixels, jpeg-quality, larger-file,
// metadata, earliest-capture, shorter-path.
std::vector<KeeperRule> DefaultKeeperRules();

// The original-format rank of a path's extension, lower is more original: 0 RAW (IsRawExtension,
// image/image_kind.h); 1 HEIC, HEIF, AVIF, JXL, PNG, TIF, TIFF; 2 JPG, JPEG; 3 WEBP, GIF, BMP, ICO;
// 4 anything else.
int FormatRank(std::string_view path);

// What the rules look at in one file.
struct KeeperFacts {
  std::string path;
  bool is_protected = false;
  int preferred_rank = -1;  // index in the preferred folders, -1 when under none
  std::int64_t pixels = 0;
  int width = 0;
  int height = 0;
  int jpeg_quality = -1;  // estimated 1..100 from the quantisation tables; -1 unknown or no JPEG
  std::int64_t size = 0;
  bool has_capture_date = false;
  bool has_camera = false;
  bool has_gps = false;
  // Seconds: EXIF DateTimeOriginal read as if UTC, else the modification time; 0 unknown.
  std::int64_t capture_time = 0;
};

struct KeeperRules {
  // The person's order; protected is moved to the front and name order added at the end
  // whatever the list says.
  std::vector<KeeperRule> order = DefaultKeeperRules();
  std::size_t preferred_count = 0;  // how many preferred folders, for "1 of 3"
};

struct KeeperChoice {
  int kept = 0;  // 0: the first file, 1: the second
  KeeperRule rule = KeeperRule::kNameOrder;
  std::string reason;  // "kept: preferred folder 1 of 3"
};

// The rules in the order they are tried: protected first, each rule once, name order last.
std::vector<KeeperRule> EffectiveOrder(const std::vector<KeeperRule>& order);

// The rule that tells a from b, and which of them it keeps; never a tie (equal paths keep a).
KeeperChoice ChooseKeeper(const KeeperFacts& a, const KeeperFacts& b, const KeeperRules& rules);

// The file the rules keep of a group (an index into `group`); 0 for an empty group.
std::size_t BestByRules(const std::vector<KeeperFacts>& group, const KeeperRules& rules);

}  // namespace duovex
