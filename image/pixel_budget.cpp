#include "image/pixel_budget.h"

#include <algorithm>

#include "image/image_limits.h"

namespace duovex {

std::int64_t PixelBudget::used() const {
  const std::lock_guard lock(mutex_);
  return used_;
}

void PixelBudget::Change(std::int64_t from, std::int64_t to) {
  std::unique_lock lock(mutex_);
  used_ -= from;
  if (to <= from) {
    used_ += to;
    released_.notify_all();
    return;
  }
  // A share that grows is given up while it waits, so no waiter holds anything and two
  // growing holders cannot wait for each other forever.
  if (from > 0) released_.notify_all();
  released_.wait(lock, [&] { return used_ + to <= capacity_ || used_ == 0; });
  used_ += to;
}

void PixelReservation::Reserve(std::int64_t bytes) {
  if (bytes <= held_) return;
  budget_.Change(held_, bytes);
  held_ = bytes;
}

std::int64_t DefaultPixelBudgetBytes() {
  constexpr std::int64_t kGiB = std::int64_t{1} << 30;
  return std::max(kGiB, ImageLimits{}.max_decode_bytes);
}

}  // namespace duovex
