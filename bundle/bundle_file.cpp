/*
 * Encodes and parses a bundle: a header naming a root folder, entry blocks with file facts,
 * digests and fingerprint records, and a trailer with the entry count and how the run ended. A
 * writer has to append them in that order, since ParseBundle reads straight through and ignores
 * bytes behind a sound trailer. Entries and trailer share one frame of tag, length, body and check
 * value, which lets the parser step over a damaged entry and go on. A bad header throws
 * FormatError, while later damage becomes a line in problems and the sound entries are kept.
 */
#include "bundle/bundle_file.h"

#include <array>
#include <span>

#include "core/error.h"
#include "db/companion_file.h"

namespace duovex {
namespace {

constexpr std::string_view kMagic = "DVXBUNDL";
// Tags are stored low byte first, so 0x45, 'E', is the first byte in the file.
constexpr std::uint32_t kEntryTag = 0x52544E45;    // "ENTR"
constexpr std::uint32_t kTrailerTag = 0x4C494154;  // "TAIL"
// The largest body a sound entry can have (three names, the fields, two records); a length
// beyond it is damage, and nothing after it can be trusted to start a block.
constexpr std::size_t kMaxEntryBody =
    3 * 2 + 2 * kMaxBundleName + kMaxBundlePath + 8 * 4 + 4 + 4 + 4 * 8 + 2 * kRecordSize;
// Eight bytes of entry count and one byte for how the run ended.
constexpr std::size_t kTrailerBody = 9;
// The trailer's last byte: 0 for a stopped run, else how much of the tree the run took.
constexpr std::uint64_t kTreeEnd = 1;
constexpr std::uint64_t kShardEnd = 2;
// A bundle larger than this is refused before it is read into memory (some 6 million entries).
constexpr std::uint64_t kMaxBundleBytes = std::uint64_t{16} << 30;

// Bits of an entry's flags field. The two digests take up their 32 bytes whether known or not, so
// their bits only tell a missing digest from a zero one; the record bits tell whether a record's
// bytes are there at all. A content digest with a plain record gives 1 + 4 = 5.
constexpr std::uint32_t kContentKnown = 1;
constexpr std::uint32_t kPixelsKnown = 2;
constexpr std::uint32_t kHasPlain = 4;
constexpr std::uint32_t kHasCut = 8;

void AppendText(std::string& out, std::string_view text) {
  // The length has two bytes, so a text must not exceed 65,535 bytes; the reader's own limits
  // apply on top.
  AppendLe(out, text.size(), 2);
  out.append(text);
}

void AppendDigest(std::string& out, const std::optional<Digest128>& digest) {
  AppendLe(out, digest ? digest->high : 0, 8);
  AppendLe(out, digest ? digest->low : 0, 8);
}

void AppendRecord(std::string& out, const FingerprintRecord& record) {
  std::array<std::uint8_t, kRecordSize> bytes{};
  record.WriteTo(bytes);
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The check value covers the tag and the length as well as the body, so damage to any of them
// shows. The frame adds 12 bytes: a trailer with its body of 9 takes 21.
std::string Block(std::uint32_t tag, const std::string& body) {
  std::string out;
  out.reserve(body.size() + 12);
  AppendLe(out, tag, 4);
  AppendLe(out, body.size(), 4);
  out += body;
  AppendLe(out, CompanionCrc(out), 4);
  return out;
}

// Reads the fields of one body in turn; a read past its end marks it short instead of throwing.
class BodyReader {
 public:
  explicit BodyReader(std::string_view body) : body_(body) {}
  std::uint64_t Le(int bytes) {
    if (!Has(static_cast<std::size_t>(bytes))) return 0;
    const std::uint64_t value = LeAt(body_, at_, bytes);
    at_ += static_cast<std::size_t>(bytes);
    return value;
  }
  std::string Text(std::size_t limit) {
    // After an earlier short read Le gives 0 here, and Has then still refuses, so the result stays
    // empty.
    const std::size_t size = Le(2);
    if (size > limit || !Has(size)) {
      short_ = true;
      return {};
    }
    std::string text(body_.substr(at_, size));
    at_ += size;
    return text;
  }
  Digest128 Digest() {
    Digest128 digest;
    digest.high = Le(8);
    digest.low = Le(8);
    return digest;
  }
  FingerprintRecord Record() {
    if (!Has(kRecordSize)) return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body_.data() + at_);
    at_ += kRecordSize;
    return FingerprintRecord::ReadFrom(
        std::span<const std::uint8_t, kRecordSize>(bytes, kRecordSize));
  }
  // Every field was there and nothing is left over.
  bool Whole() const { return !short_ && at_ == body_.size(); }

 private:
  // short_ is never reset, so one failed read makes all later ones fail too. The subtraction
  // cannot wrap, because at_ moves only after a successful check here.
  bool Has(std::size_t size) {
    if (body_.size() - at_ < size) short_ = true;
    return !short_;
  }
  std::string_view body_;
  std::size_t at_ = 0;
  bool short_ = false;
};

// The entry of `body`, or the reason it is skipped.
std::optional<BundleEntry> DecodeEntry(std::string_view body, std::string& reason) {
  // The reads below must keep the order in which EncodeBundleEntry appends the fields.
  BodyReader in(body);
  BundleEntry entry;
  entry.host = in.Text(kMaxBundleName);
  entry.volume = in.Text(kMaxBundleName);
  entry.path = in.Text(kMaxBundlePath);
  entry.size = static_cast<std::int64_t>(in.Le(8));
  entry.mtime_ns = static_cast<std::int64_t>(in.Le(8));
  entry.ctime_ns = static_cast<std::int64_t>(in.Le(8));
  entry.inode = in.Le(8);
  entry.mode = static_cast<std::uint32_t>(in.Le(4));
  const auto flags = static_cast<std::uint32_t>(in.Le(4));
  const Digest128 content = in.Digest();
  const Digest128 pixels = in.Digest();
  if ((flags & kContentKnown) != 0) entry.digests.content = content;
  if ((flags & kPixelsKnown) != 0) entry.digests.pixels = pixels;
  if ((flags & kHasPlain) != 0) entry.plain = in.Record();
  if ((flags & kHasCut) != 0) entry.cut = in.Record();
  // Checked before any value is judged, since a short body yields zeros and empty texts that would
  // otherwise be reported as a wrong path or host.
  if (!in.Whole()) {
    reason = "its fields do not fill its length";
    return std::nullopt;
  }
  if (const std::string escape = PathEscapeReason(entry.path); !escape.empty()) {
    reason = "its path " + escape;
    return std::nullopt;
  }
  // A stored size with its top bit set turns negative in the cast above and is refused here.
  if (entry.size < 0 || entry.size > kMaxBundleFileSize) {
    reason = "its size " + std::to_string(entry.size) + " is impossible";
    return std::nullopt;
  }
  if (!entry.plain && !entry.cut) {
    reason = "it holds no fingerprint";
    return std::nullopt;
  }
  if (entry.host.empty()) {
    reason = "it names no host";
    return std::nullopt;
  }
  return entry;
}

std::string EntryProblem(const std::string& name, std::uint64_t number, const std::string& path,
                         const std::string& why) {
  std::string text = name + ": entry " + std::to_string(number);
  if (!path.empty()) text += " (" + path + ")";
  return text + " skipped: " + why;
}

}  // namespace

std::string EncodeBundleHeader(const std::string& root) {
  std::string out(kMagic);
  AppendLe(out, kBundleVersion, 4);
  // ParseBundle rejects a longer root, so it is clipped to keep the header readable.
  AppendText(out, root.substr(0, std::min<std::size_t>(root.size(), kMaxBundlePath)));
  AppendLe(out, CompanionCrc(out), 4);
  return out;
}

// Nothing is checked here: an entry without a record, without a host or with a path that
// PathEscapeReason refuses is written all the same, and skipped on reading.
std::string EncodeBundleEntry(const BundleEntry& entry) {
  std::string body;
  body.reserve(256 + entry.path.size() + 2 * kRecordSize);
  AppendText(body, entry.host);
  AppendText(body, entry.volume);
  AppendText(body, entry.path);
  AppendLe(body, static_cast<std::uint64_t>(entry.size), 8);
  AppendLe(body, static_cast<std::uint64_t>(entry.mtime_ns), 8);
  AppendLe(body, static_cast<std::uint64_t>(entry.ctime_ns), 8);
  AppendLe(body, entry.inode, 8);
  AppendLe(body, entry.mode, 4);
  const std::uint32_t flags = (entry.digests.content ? kContentKnown : 0) |
                              (entry.digests.pixels ? kPixelsKnown : 0) |
                              (entry.plain ? kHasPlain : 0) | (entry.cut ? kHasCut : 0);
  AppendLe(body, flags, 4);
  AppendDigest(body, entry.digests.content);
  AppendDigest(body, entry.digests.pixels);
  if (entry.plain) AppendRecord(body, *entry.plain);
  if (entry.cut) AppendRecord(body, *entry.cut);
  return Block(kEntryTag, body);
}

// The count must include every entry block written, as ParseBundle compares it with the blocks it
// met. For a stopped run one_shard has no effect: the last byte is 0.
std::string EncodeBundleTrailer(std::uint64_t entries, bool complete, bool one_shard) {
  std::string body;
  AppendLe(body, entries, 8);
  AppendLe(body, complete ? (one_shard ? kShardEnd : kTreeEnd) : 0, 1);
  return Block(kTrailerTag, body);
}

// Returns an empty string for an acceptable path, else words that complete a sentence such as "its
// path is absolute".
std::string PathEscapeReason(std::string_view path) {
  if (path.empty()) return "is empty";
  if (path.size() > kMaxBundlePath) return "is too long";
  if (path.front() == '/') return "is absolute";
  // The explicit length is needed because the set starts with a NUL, which would otherwise end it
  // at once.
  if (path.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) {
    return "holds a NUL, CR or LF";
  }
  std::size_t start = 0;
  // The bound includes path.size() so that a trailing slash is caught: for "a/" the second round
  // starts at 2 and finds an empty part. For "a" the next start is 2, past the size of 1, and the
  // loop ends.
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == ".") return "has an empty or '.' part";
    if (part == "..") return "leaves its root through '..'";
    start = slash + 1;
  }
  return {};
}

BundleContents ParseBundle(std::string_view bytes, const std::string& name) {
  const std::size_t fixed = kMagic.size() + 4 + 2;
  if (bytes.size() < fixed || bytes.substr(0, kMagic.size()) != kMagic) {
    throw FormatError(name + " is not a fingerprint bundle");
  }
  const auto version = static_cast<std::uint32_t>(LeAt(bytes, kMagic.size(), 4));
  // Judged before the check value, so a newer bundle is reported as newer even if its header is
  // laid out differently.
  if (version > kBundleVersion) {
    throw FormatError(name + " is a bundle of version " + std::to_string(version) +
                      ", newer than this program reads (" + std::to_string(kBundleVersion) + ")");
  }
  if (version == 0) throw FormatError(name + " is a bundle of version 0, which never existed");
  const std::size_t root_size = LeAt(bytes, kMagic.size() + 4, 2);
  // For the root "/pics" this is 14 + 5 = 19: the check value sits at byte 19 and the first block
  // starts at 23.
  const std::size_t header_size = fixed + root_size;
  if (root_size > kMaxBundlePath || bytes.size() < header_size + 4) {
    throw FormatError(name + " is cut off inside its header");
  }
  if (LeAt(bytes, header_size, 4) != CompanionCrc(bytes.substr(0, header_size))) {
    throw FormatError(name + " has a damaged header (its check value does not match)");
  }
  BundleContents contents;
  contents.root = std::string(bytes.substr(fixed, root_size));
  if (contents.root.empty() || contents.root.front() != '/') {
    throw FormatError(name + " names no absolute root folder");
  }
  std::size_t at = header_size + 4;
  std::uint64_t number = 0;
  while (at < bytes.size()) {
    if (contents.has_trailer) {
      contents.problems.push_back(name + ": bytes after the end mark are ignored");
      break;
    }
    if (bytes.size() - at < 8) {
      contents.problems.push_back(name + ": cut off after entry " + std::to_string(number));
      break;
    }
    const auto tag = static_cast<std::uint32_t>(LeAt(bytes, at, 4));
    const std::size_t length = LeAt(bytes, at + 4, 4);
    const std::size_t limit = tag == kTrailerTag ? kTrailerBody : kMaxEntryBody;
    // The length is tested before the remaining size, so an absurd one counts as damage and not as
    // a cut-off file. Without a believable length the next block cannot be found, hence the stop.
    if ((tag != kEntryTag && tag != kTrailerTag) || length > limit) {
      contents.problems.push_back(name + ": damaged after entry " + std::to_string(number) +
                                  " (at byte " + std::to_string(at) + "); the rest is unread");
      break;
    }
    if (bytes.size() - at - 8 < length + 4) {
      contents.problems.push_back(name + ": cut off inside entry " + std::to_string(number + 1));
      break;
    }
    const std::string_view block = bytes.substr(at, 8 + length);
    const std::string_view body = block.substr(8);
    const bool sound = LeAt(bytes, at + 8 + length, 4) == CompanionCrc(block);
    // Moves on before the check value is acted on, so a block that fails it costs only itself.
    at += 12 + length;
    if (tag == kTrailerTag) {
      // A shorter body passes the limit above, and the reads below need all nine bytes. After a
      // damaged end mark has_trailer stays false, so the missing end mark is reported as well.
      if (!sound || length != kTrailerBody) {
        contents.problems.push_back(name + ": the end mark is damaged");
        continue;
      }
      contents.has_trailer = true;
      const std::uint64_t end = LeAt(body, 8, 1);
      // Any other value leaves the bundle marked as incomplete.
      contents.complete = end == kTreeEnd || end == kShardEnd;
      contents.one_shard = end == kShardEnd;
      if (LeAt(body, 0, 8) != number) {
        contents.problems.push_back(name + ": the end mark counts " +
                                    std::to_string(LeAt(body, 0, 8)) + " entries, " +
                                    std::to_string(number) + " were found");
      }
      continue;
    }
    // Counts skipped entries too, so a damaged one does not also make the trailer's count
    // disagree. The first entry is number 1.
    ++number;
    if (!sound) {
      contents.problems.push_back(EntryProblem(name, number, {}, "its check value does not match"));
      continue;
    }
    std::string reason;
    if (std::optional<BundleEntry> entry = DecodeEntry(body, reason)) {
      contents.entries.push_back(std::move(*entry));
    } else {
      contents.problems.push_back(EntryProblem(name, number, {}, reason));
    }
  }
  if (!contents.has_trailer) {
    contents.problems.push_back(name + ": no end mark: the run that wrote it did not finish");
  }
  return contents;
}

BundleContents ReadBundle(const std::string& path) {
  const std::optional<std::string> bytes = ReadCompanionFile(path, kMaxBundleBytes);
  if (!bytes) throw FormatError("cannot read the bundle " + path);
  return ParseBundle(*bytes, path);
}

}  // namespace duovex
