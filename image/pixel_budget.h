#pragma once
// A budget of pixel bytes shared by the workers that decode side by side, so that N workers
// meeting N huge pictures at once do not hold N of them in memory: a picture that does not fit
// in what is left waits until others are done. A picture alone is always let through, so one
// larger than the whole budget still decodes when it is the only one.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace duovex {

class PixelBudget {
 public:
  explicit PixelBudget(std::int64_t capacity_bytes) : capacity_(capacity_bytes) {}
  PixelBudget(const PixelBudget&) = delete;
  PixelBudget& operator=(const PixelBudget&) = delete;

  std::int64_t capacity() const { return capacity_; }
  std::int64_t used() const;

 private:
  friend class PixelReservation;
  // Moves one holder's share from `from` to `to` bytes, waiting first while a larger share
  // would not fit beside the others'.
  void Change(std::int64_t from, std::int64_t to);

  const std::int64_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::int64_t used_ = 0;
};

// One worker's share of a PixelBudget for one picture; gives it back when destroyed.
class PixelReservation {
 public:
  explicit PixelReservation(PixelBudget& budget) : budget_(budget) {}
  ~PixelReservation() { budget_.Change(held_, 0); }
  PixelReservation(const PixelReservation&) = delete;
  PixelReservation& operator=(const PixelReservation&) = delete;

  // Makes the share `bytes` when that is more than it holds (a container format may announce
  // several pictures; the largest counts).
  void Reserve(std::int64_t bytes);
  std::int64_t held() const { return held_; }

 private:
  PixelBudget& budget_;
  std::int64_t held_ = 0;
};

// What the loading phase allows in flight: 1 GiB, or what the decoders may take for one
// picture (ImageLimits::max_decode_bytes), whichever is larger.
std::int64_t DefaultPixelBudgetBytes();

}  // namespace duovex
