/*
 * Cuts a range into near-equal parts, runs them at once and reports a failure only after all have
 * ended.
 */
#include "db/parallel_parts.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace duovex {

void RunInParts(int threads, std::size_t count, std::size_t min_part,
                const std::function<void(std::size_t begin, std::size_t end)>& work) {
  // Rounding down keeps parts large enough: 1000 items with a minimum of 256 give at most 3 parts,
  // cut at 333 and 666.
  const std::size_t by_size = std::max<std::size_t>(1, count / std::max<std::size_t>(min_part, 1));
  const std::size_t parts = std::min(static_cast<std::size_t>(std::max(threads, 1)), by_size);
  if (parts <= 1) {
    if (count > 0) work(0, count);
    return;
  }
  std::vector<std::exception_ptr> errors(parts);
  const auto run = [&](std::size_t part) {
    try {
      work(count * part / parts, count * (part + 1) / parts);
    } catch (...) {
      // An exception leaving a helper thread would end the process; each part writes its own slot,
      // so no lock is needed.
      errors[part] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(parts - 1);
    for (std::size_t part = 1; part < parts; ++part) helpers.emplace_back(run, part);
    run(0);
  }  // the helpers are joined here
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace duovex
