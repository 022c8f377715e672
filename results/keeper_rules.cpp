/*
 * Picks which of two files to keep by trying ordered rules until one separates them, and words the
 * reason for the person. ChooseKeeper takes the order from EffectiveOrder, puts the pair to Decide
 * rule by rule, and passes the first decision to ReasonOf. BestByRules repeats that pairwise
 * choice along a group. The functions work on the facts handed in and keep no state between calls.
 * A rule's behaviour is spread over the name table, Decide and ReasonOf, so a new rule needs an
 * entry in all three, and in DefaultKeeperRules if it is to apply by default.
 */
#include "results/keeper_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/path_order.h"
#include "image/image_kind.h"

namespace duovex {
namespace {

struct NamedRule {
  KeeperRule rule;
  std::string_view name;
};

// Both directions of the name lookup read this table, so a list written with a name that is later
// changed here is no longer understood. The array size has to grow with a new row.
constexpr std::array<NamedRule, 10> kRuleNames{{
    {KeeperRule::kProtected, "protected"},
    {KeeperRule::kPreferredFolders, "preferred-folders"},
    {KeeperRule::kOriginalFormat, "original-format"},
    {KeeperRule::kMorePixels, "more-pixels"},
    {KeeperRule::kJpegQuality, "jpeg-quality"},
    {KeeperRule::kLargerFile, "larger-file"},
    {KeeperRule::kMetadata, "metadata"},
    {KeeperRule::kEarliestCapture, "earliest-capture"},
    {KeeperRule::kShorterPath, "shorter-path"},
    {KeeperRule::kNameOrder, "name-order"},
}};

// The result is a view into `text` and lives no longer than those characters; a text of blanks
// alone comes back empty.
std::string_view Trimmed(std::string_view text) {
  // std::isspace is undefined for negative values other than EOF, which a plain char can hold,
  // hence the cast.
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// From 0 to 3, without weighing: a capture date with GPS (2) beats a camera alone (1), while a
// camera alone and GPS alone tie.
int MetadataCount(const KeeperFacts& f) {
  return static_cast<int>(f.has_capture_date) + static_cast<int>(f.has_camera) +
         static_cast<int>(f.has_gps);
}

std::string MetadataWords(const KeeperFacts& f) {
  std::string words;
  const auto add = [&](bool has, const char* word) {
    if (!has) return;
    if (!words.empty()) words += ", ";
    words += word;
  };
  add(f.has_capture_date, "capture date");
  add(f.has_camera, "camera");
  add(f.has_gps, "GPS");
  return words;
}

std::string FormatWord(std::string_view path) {
  std::string extension = ImageExtension(path);
  if (IsRawExtension(path)) return "RAW";
  if (extension == "JPG") return "JPEG";
  if (extension == "TIF") return "TIFF";
  return extension.empty() ? std::string("no extension") : extension;
}

std::string Dimensions(const KeeperFacts& f) {
  return std::to_string(f.width) + " x " + std::to_string(f.height);
}

// Which of the two the rule keeps: 0 or 1, or -1 when it cannot tell them apart.
int Decide(KeeperRule rule, const KeeperFacts& a, const KeeperFacts& b) {
  // Here -1 is reserved for a tie, because ChooseKeeper takes a negative result as the signal to
  // try the next rule. Of two bools, true is the higher.
  const auto higher = [](auto x, auto y) { return x == y ? -1 : (x > y ? 0 : 1); };
  const auto lower = [](auto x, auto y) { return x == y ? -1 : (x < y ? 0 : 1); };
  switch (rule) {
    case KeeperRule::kProtected: return higher(a.is_protected, b.is_protected);
    case KeeperRule::kPreferredFolders: {
      // Under no preferred folder ranks after every one of them.
      const auto rank = [](int r) { return r < 0 ? INT32_MAX : r; };
      // Rank 0 against -1 is compared as 0 against INT32_MAX, so a is kept; two files outside the
      // preferred folders tie.
      return lower(rank(a.preferred_rank), rank(b.preferred_rank));
    }
    case KeeperRule::kOriginalFormat: return lower(FormatRank(a.path), FormatRank(b.path));
    case KeeperRule::kMorePixels: return higher(a.pixels, b.pixels);
    case KeeperRule::kJpegQuality:
      // Only two JPEGs of the same pixel count say which is the better encoding.
      if (a.pixels != b.pixels || a.jpeg_quality < 0 || b.jpeg_quality < 0) return -1;
      return higher(a.jpeg_quality, b.jpeg_quality);
    case KeeperRule::kLargerFile: return higher(a.size, b.size);
    case KeeperRule::kMetadata: return higher(MetadataCount(a), MetadataCount(b));
    case KeeperRule::kEarliestCapture:
      // An unknown time tells nothing.
      if (a.capture_time == 0 || b.capture_time == 0) return -1;
      return lower(a.capture_time, b.capture_time);
    case KeeperRule::kShorterPath: return lower(a.path.size(), b.path.size());
    case KeeperRule::kNameOrder: {
      // An order of 0 keeps a, so this rule never answers -1 and the walk in ChooseKeeper ends
      // with a decision.
      const int order = CompareFolded(a.path, b.path);
      return order <= 0 ? 0 : 1;
    }
  }
  return -1;
}

// Expects that `rule` has just decided for `kept`. The wording relies on it: the preferred rank of
// `kept` is then at least 0, and its metadata list holds at least one word.
std::string ReasonOf(KeeperRule rule, const KeeperFacts& kept, const KeeperFacts& other,
                     const KeeperRules& rules) {
  switch (rule) {
    case KeeperRule::kProtected: return "kept: protected folder";
    case KeeperRule::kPreferredFolders:
      // Ranks count from 0, the text from 1: rank 0 with preferred_count 3 reads "1 of 3". The
      // maximum covers a count left at 0, where rank 1 reads "2 of 2" instead of "2 of 0".
      return "kept: preferred folder " + std::to_string(kept.preferred_rank + 1) + " of " +
             std::to_string(std::max<std::size_t>(
                 rules.preferred_count, static_cast<std::size_t>(kept.preferred_rank) + 1));
    case KeeperRule::kOriginalFormat:
      return "kept: original format (" + FormatWord(kept.path) + " over " + FormatWord(other.path) +
             ")";
    case KeeperRule::kMorePixels:
      return "kept: more pixels (" + Dimensions(kept) + " over " + Dimensions(other) + ")";
    case KeeperRule::kJpegQuality:
      return "kept: higher JPEG quality (" + std::to_string(kept.jpeg_quality) + " over " +
             std::to_string(other.jpeg_quality) + ")";
    case KeeperRule::kLargerFile:
      return "kept: larger file (" + std::to_string(kept.size) + " over " +
             std::to_string(other.size) + " bytes)";
    case KeeperRule::kMetadata: return "kept: richer metadata (" + MetadataWords(kept) + ")";
    case KeeperRule::kEarliestCapture: return "kept: earlier capture date";
    case KeeperRule::kShorterPath: return "kept: shorter path";
    case KeeperRule::kNameOrder: return "kept: name order";
  }
  return "kept";
}

}  // namespace

std::string_view KeeperRuleName(KeeperRule rule) {
  for (const NamedRule& named : kRuleNames) {
    if (named.rule == rule) return named.name;
  }
  return {};
}

// The match is case-sensitive. "name-order" gives nothing, like an unknown name, since
// EffectiveOrder adds that rule itself.
std::optional<KeeperRule> KeeperRuleNamed(std::string_view name) {
  const std::string_view trimmed = Trimmed(name);
  for (const NamedRule& named : kRuleNames) {
    if (named.name == trimmed && named.rule != KeeperRule::kNameOrder) return named.rule;
  }
  return std::nullopt;
}

std::vector<KeeperRule> DefaultKeeperRules() {
  return {KeeperRule::kProtected,  KeeperRule::kPreferredFolders, KeeperRule::kOriginalFormat,
          KeeperRule::kMorePixels, KeeperRule::kJpegQuality,      KeeperRule::kLargerFile,
          KeeperRule::kMetadata,   KeeperRule::kEarliestCapture,  KeeperRule::kShorterPath};
}

// The names are compared in upper case without a dot, so the ranks depend on ImageExtension
// returning that form.
int FormatRank(std::string_view path) {
  const std::string extension = ImageExtension(path);
  if (IsRawExtension(path)) return 0;
  for (std::string_view lossless : {"HEIC", "HEIF", "AVIF", "JXL", "PNG", "TIF", "TIFF"}) {
    if (extension == lossless) return 1;
  }
  if (extension == "JPG" || extension == "JPEG") return 2;
  for (std::string_view later : {"WEBP", "GIF", "BMP", "ICO"}) {
    if (extension == later) return 3;
  }
  return 4;
}

// The order larger-file, protected, larger-file becomes protected, larger-file, name-order.
// Starting with protected already in place makes a listed one a duplicate, which is dropped; an
// empty list still gives two rules.
std::vector<KeeperRule> EffectiveOrder(const std::vector<KeeperRule>& order) {
  std::vector<KeeperRule> effective{KeeperRule::kProtected};
  for (KeeperRule rule : order) {
    if (rule == KeeperRule::kNameOrder) continue;
    if (std::find(effective.begin(), effective.end(), rule) == effective.end()) {
      effective.push_back(rule);
    }
  }
  effective.push_back(KeeperRule::kNameOrder);
  return effective;
}

KeeperChoice ChooseKeeper(const KeeperFacts& a, const KeeperFacts& b, const KeeperRules& rules) {
  for (KeeperRule rule : EffectiveOrder(rules.order)) {
    const int kept = Decide(rule, a, b);
    if (kept < 0) continue;
    // Decide answers by position, ReasonOf speaks of winner and loser, so the pair is turned round
    // when b is kept.
    const KeeperFacts& winner = kept == 0 ? a : b;
    const KeeperFacts& loser = kept == 0 ? b : a;
    return {.kept = kept, .rule = rule, .reason = ReasonOf(rule, winner, loser, rules)};
  }
  return {.kept = 0, .rule = KeeperRule::kNameOrder, .reason = "kept: name order"};
}

std::size_t BestByRules(const std::vector<KeeperFacts>& group, const KeeperRules& rules) {
  // Every rule compares one key, so the rules order the files lexicographically: the winner of
  // a walk is the one that beats all others.
  std::size_t best = 0;
  for (std::size_t i = 1; i < group.size(); ++i) {
    // Only a win of the later file replaces the best, so the earlier index stays when nothing
    // separates the two.
    if (ChooseKeeper(group[best], group[i], rules).kept == 1) best = i;
  }
  return best;
}

}  // namespace duovex
