/*
 * Replaces the plain global operator new and delete so that requests passing through them are
 * noted in one shared maximum before malloc serves them. A test resets the maximum, runs the code
 * in question and then reads it.
 */
#include "tests/db/allocation_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace duovex::test {
namespace {

std::atomic<std::size_t> largest{0};

void Note(std::size_t size) {
  std::size_t seen = largest.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once another thread has stored something at
  // least as large.
  while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

}  // namespace

void ResetLargestAllocation() { largest.store(0); }
std::size_t LargestAllocation() { return largest.load(); }

}  // namespace duovex::test

// Replacements of the plain forms; the aligned and nothrow forms keep the library's versions.
void* operator new(std::size_t size) {
  duovex::test::Note(size);
  // malloc(0) may return null, which would look like exhausted memory, so one byte is requested
  // instead.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
