#include "collect/file_list_merge.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "core/working_sets.h"

namespace duovex {
namespace {

unsigned char FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

bool LessForFileList(std::string_view a, std::string_view b) {
  // Collected paths share long prefixes (the folder entry, the subfolders), so equal bytes are
  // skipped eight at a time and letters are folded only where the bytes differ. The first raw
  // difference is remembered as the tie-break for paths that fold to the same text.
  const std::size_t n = std::min(a.size(), b.size());
  int tie = 0;
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t x, y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x == y) {
        i += 8;
        continue;
      }
    }
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (ca != cb) {
      const unsigned char fa = FoldAscii(ca), fb = FoldAscii(cb);
      if (fa != fb) return fa < fb;
      if (tie == 0) tie = ca < cb ? -1 : 1;
    }
    ++i;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return tie < 0;
}

namespace {

// A path in the sort: eight case-folded bytes from the current depth, read once per level, so
// that most comparisons are between two integers and never touch the path's text.
struct SortKey {
  std::uint64_t head;
  CollectedFile* file;
};

// Groups this small are finished by direct comparison.
constexpr std::ptrdiff_t kSmallGroup = 16;

std::uint64_t FoldedHead(const std::string& path, std::size_t depth) {
  if (depth + 8 <= path.size()) {
    // Eight bytes at once: fold 'A'..'Z' by setting bit 0x20 in each byte that lies in that
    // range (bytes with the top bit set are never letters), then read them most significant
    // first so that integer order is byte order.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    std::uint64_t bytes;
    std::memcpy(&bytes, path.data() + depth, 8);
    const std::uint64_t low7 = bytes & ~kHigh;
    const std::uint64_t at_least_a = low7 + (0x80 - 'A') * kOnes;
    const std::uint64_t above_z = low7 + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t upper = at_least_a & ~above_z & ~bytes & kHigh;
    const std::uint64_t folded = bytes | (upper >> 2);
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(folded);
    return folded;
  }
  std::uint64_t head = 0;
  for (std::size_t k = depth; k < depth + 8; ++k) {
    // Past the end reads as 0, below every byte a path can hold, so a prefix sorts first.
    const unsigned char c = k < path.size() ? FoldAscii(static_cast<unsigned char>(path[k])) : 0;
    head = (head << 8) | c;
  }
  return head;
}

// Byte-equal paths (one file found from two folder entries) are ordered by what else the
// entries hold, so the order is total over the entries' values and any correct sort, on one
// thread or on several, gives the same list.
bool KeyLess(const SortKey& a, const SortKey& b) {
  const CollectedFile& x = *a.file;
  const CollectedFile& y = *b.file;
  if (LessForFileList(x.path, y.path)) return true;
  if (x.path != y.path) return false;
  return std::tie(x.tag, x.inode_known, x.inode_hint, x.is_link) <
         std::tie(y.tag, y.inode_known, y.inode_hint, y.is_link);
}

// Sorts keys whose paths fold to the same first `depth` bytes: a most-significant-digit sort
// with eight-byte digits. Paths that fold to the same text are ordered by their bytes.
void SortKeys(SortKey* first, SortKey* last, std::size_t depth) {
  while (last - first > 1) {
    if (last - first <= kSmallGroup) {
      std::sort(first, last, KeyLess);
      return;
    }
    for (SortKey* key = first; key != last; ++key) key->head = FoldedHead(key->file->path, depth);
    const bool one_head =
        std::all_of(first, last, [&](const SortKey& k) { return k.head == first->head; });
    if (one_head) {
      // Equal heads that reach the end of the paths mean equal folded paths of equal length.
      if (first->file->path.size() <= depth + 8) {
        std::sort(first, last, KeyLess);
        return;
      }
      depth += 8;
      continue;
    }
    std::sort(first, last, [](const SortKey& a, const SortKey& b) { return a.head < b.head; });
    for (SortKey* group = first; group != last;) {
      SortKey* end = group + 1;
      while (end != last && end->head == group->head) ++end;
      if (end - group > 1) {
        if (group->file->path.size() <= depth + 8) {
          std::sort(group, end, KeyLess);
        } else {
          SortKeys(group, end, depth + 8);
        }
      }
      group = end;
    }
    return;
  }
}

}  // namespace

CollectedList SortCollectedFiles(CollectedFiles& files) {
  std::vector<SortKey> keys;
  keys.reserve(files.size());
  for (CollectedFile& file : files) keys.push_back({0, &file});
  SortKeys(keys.data(), keys.data() + keys.size(), 0);
  CollectedList list;
  list.reserve(keys.size());
  for (const SortKey& key : keys) list.push_back(key.file);
  return list;
}

namespace {

// Buckets per thread: more than one evens out buckets that take longer than others.
constexpr std::size_t kBucketsPerThread = 8;
constexpr std::size_t kSamplesPerBucket = 32;

// The first depth at which the keys' heads differ, with every key's head at that depth; or
// npos when all paths fold to the same text.
std::size_t SplittingDepth(std::vector<SortKey>& keys, ParallelWork& work) {
  for (std::size_t depth = 0;; depth += 8) {
    std::atomic<bool> differ{false};
    work.ForEachPart(keys.size(), 4096, [&](std::size_t begin, std::size_t end) {
      const std::uint64_t first = FoldedHead(keys.front().file->path, depth);
      bool local = false;
      for (std::size_t i = begin; i < end; ++i) {
        keys[i].head = FoldedHead(keys[i].file->path, depth);
        local = local || keys[i].head != first;
      }
      if (local) differ.store(true, std::memory_order_relaxed);
    });
    if (differ.load()) return depth;
    if (keys.front().file->path.size() <= depth + 8) return std::string::npos;
  }
}

}  // namespace

CollectedList SortCollectedFiles(CollectedFiles& files, ParallelWork& work,
                                 std::size_t min_parallel) {
  if (work.threads() <= 1 || files.size() < std::max<std::size_t>(min_parallel, 2)) {
    return SortCollectedFiles(files);
  }
  std::vector<SortKey> keys(files.size());
  work.ForEachPart(keys.size(), 4096, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) keys[i] = {0, &files[i]};
  });
  const std::size_t depth = SplittingDepth(keys, work);
  if (depth == std::string::npos) {
    std::sort(keys.begin(), keys.end(), KeyLess);
  } else {
    // A sample sort on the heads: equal heads always share a bucket, the buckets follow each
    // other in head order, and each is then sorted on its own from this depth on.
    const std::size_t buckets = static_cast<std::size_t>(work.threads()) * kBucketsPerThread;
    std::vector<std::uint64_t> splitters;
    const std::size_t samples = std::min(keys.size(), buckets * kSamplesPerBucket);
    for (std::size_t k = 0; k < samples; ++k)
      splitters.push_back(keys[k * keys.size() / samples].head);
    std::sort(splitters.begin(), splitters.end());
    std::vector<std::uint64_t> chosen;
    for (std::size_t b = 1; b < buckets; ++b) chosen.push_back(splitters[b * samples / buckets]);
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    const std::size_t count = chosen.size() + 1;
    const auto bucket_of = [&](std::uint64_t head) {
      return static_cast<std::size_t>(std::upper_bound(chosen.begin(), chosen.end(), head) -
                                      chosen.begin());
    };
    // Counted per part, then placed per part: every part writes only its own slots.
    const std::size_t parts = std::min<std::size_t>(keys.size(), buckets);
    std::vector<std::size_t> counts(parts * count, 0);
    work.ForEachPart(parts, 1, [&](std::size_t begin, std::size_t end) {
      for (std::size_t part = begin; part < end; ++part) {
        for (std::size_t i = keys.size() * part / parts; i < keys.size() * (part + 1) / parts;
             ++i) {
          ++counts[part * count + bucket_of(keys[i].head)];
        }
      }
    });
    std::vector<std::size_t> starts(count + 1, 0);
    std::vector<std::size_t> place(parts * count, 0);
    std::size_t at = 0;
    for (std::size_t b = 0; b < count; ++b) {
      starts[b] = at;
      for (std::size_t part = 0; part < parts; ++part) {
        place[part * count + b] = at;
        at += counts[part * count + b];
      }
    }
    starts[count] = at;
    std::vector<SortKey> placed(keys.size());
    work.ForEachPart(parts, 1, [&](std::size_t begin, std::size_t end) {
      for (std::size_t part = begin; part < end; ++part) {
        for (std::size_t i = keys.size() * part / parts; i < keys.size() * (part + 1) / parts;
             ++i) {
          placed[place[part * count + bucket_of(keys[i].head)]++] = keys[i];
        }
      }
    });
    keys.swap(placed);
    placed = {};
    work.ForEachPart(count, 1, [&](std::size_t begin, std::size_t end) {
      for (std::size_t b = begin; b < end; ++b) {
        SortKeys(keys.data() + starts[b], keys.data() + starts[b + 1], depth);
      }
    });
  }
  CollectedList list(keys.size());
  work.ForEachPart(keys.size(), 4096, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) list[i] = keys[i].file;
  });
  return list;
}

void MergeCollectedFiles(CollectedList& list) {
  // Compacting in one forward pass gives the same list as removing run by run from the end,
  // without the quadratic cost of erasing from the middle of a vector.
  std::size_t kept = 0;
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = start + 1;
    std::int32_t strongest = list[start]->tag;
    while (end < list.size() && list[end]->path == list[start]->path) {
      strongest = std::max(strongest, list[end]->tag);
      ++end;
    }
    if (strongest != kTagExcluded) {
      list[start]->tag = strongest;
      list[kept++] = list[start];
    }
    start = end;
  }
  list.resize(kept);
}

void MergeCollectedFiles(CollectedList& list, ParallelWork& work, std::size_t min_part) {
  const std::size_t n = list.size();
  std::vector<char> keep(n, 0);
  // Each part settles the runs that start in it, reading on past its end for the last one, and
  // writes only the tags of those runs' first entries.
  work.ForEachPart(n, min_part, [&](std::size_t begin, std::size_t end) {
    std::size_t start = begin;
    while (start < end && start > 0 && list[start]->path == list[start - 1]->path) ++start;
    while (start < end) {
      std::size_t next = start + 1;
      std::int32_t strongest = list[start]->tag;
      while (next < n && list[next]->path == list[start]->path) {
        strongest = std::max(strongest, list[next]->tag);
        ++next;
      }
      if (strongest != kTagExcluded) {
        list[start]->tag = strongest;
        keep[start] = 1;
      }
      start = next;
    }
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (keep[i]) list[kept++] = list[i];
  }
  list.resize(kept);
}

}  // namespace duovex
