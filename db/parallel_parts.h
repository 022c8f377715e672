#pragma once
// Splitting a loop over `count` items into contiguous parts run side by side on short-lived
// threads, the calling thread taking the first part. For the bulk passes of a start and of the
// loading phase (reading the records, looking files up), where each item is independent and
// the caller needs every part done before it goes on.

#include <cstddef>
#include <functional>

namespace duovex {

// Runs work(begin, end) over [0, count) in at most `threads` parts of at least `min_part`
// items each, and returns when all are done. An exception thrown by a part is rethrown here
// (the first part's first) once every part has ended.
void RunInParts(int threads, std::size_t count, std::size_t min_part,
                const std::function<void(std::size_t begin, std::size_t end)>& work);

}  // namespace duovex
