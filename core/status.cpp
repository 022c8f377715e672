/*
 * Keeps a done count and a total for each phase and passes progress on to the observer. The
 * setters clamp the count to the total, then call Report, which builds its event from the stored
 * values. Calls without a phase argument act on current_phase_, so StartPhase or SetCurrentPhase
 * has to come before them.
 */
#include "core/status.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "core/error.h"

namespace duovex {

Status::Status(RunObserver& observer) : observer_(observer), clock_text_(LocalDateTimeText) {}

void Status::StartPhase(Phase phase) {
  current_phase_ = phase;
  observer_.PhaseStarted(phase);
}

ProgressEvent Status::Event(Phase phase) const {
  const PhaseState& state = State(phase);
  ProgressEvent event;
  event.phase = phase;
  event.done = state.done;
  event.total = state.total;
  return event;
}

void Status::Report(Phase phase, std::string_view current_file, bool advanced) {
  ProgressEvent event = Event(phase);
  event.current_file = current_file;
  event.advanced = advanced;
  observer_.Progress(event);
}

void Status::SetPhaseTotal(Phase phase, int total) {
  PhaseState& state = State(phase);
  state.total = total;
  // A larger progress drops to the new total.
  state.done = std::clamp(state.done, 0, std::max(0, total));
  Report(phase);
}

void Status::SetPhaseProgress(Phase phase, int done) {
  PhaseState& state = State(phase);
  state.done = std::clamp(done, 0, std::max(0, state.total));
  Report(phase);
}

namespace {

int ClampedSum(int done, int step, int total) {
  // Adding in 64 bits keeps a large step from overflowing int before the clamp: 95 + 10 of 100
  // gives 100, and a step of -200 gives 0.
  const long long sum = static_cast<long long>(done) + step;
  return static_cast<int>(std::clamp<long long>(sum, 0, std::max(0, total)));
}

}  // namespace

void Status::AddProgress(int step) {
  PhaseState& state = State(current_phase_);
  state.done = ClampedSum(state.done, step, state.total);
  Report(current_phase_);
}

void Status::Advance(int done, std::string_view current_file) {
  PhaseState& state = State(current_phase_);
  state.done = std::clamp(done, 0, std::max(0, state.total));
  Report(current_phase_, current_file, true);
}

void Status::AdvanceBy(int step) {
  PhaseState& state = State(current_phase_);
  state.done = ClampedSum(state.done, step, state.total);
  Report(current_phase_, {}, true);
}

void Status::Log(std::string_view event) {
  std::string line = clock_text_();
  line += event;
  line += "\r\n";
  log_text_ += line;
  observer_.LogLine(line);
}

void Status::ThrowIfCancelled() const {
  // The flag stays set after the throw, so later calls throw too until ClearCancel.
  if (CancelRequested()) throw Cancelled();
}

std::int64_t Status::TickMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string LocalDateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[128];
  const std::size_t length = std::strftime(buffer, sizeof buffer, "%x %X", &local);
  return std::string(buffer, length);
}

ChunkBounds ChunkOf(std::int64_t n, int k) {
  // A chunk's end and the next chunk's begin are the same expression, so no item is skipped or
  // repeated, and chunk 100 ends at n * 101 / 101 = n. With n = 3, chunks 0 to 32 are empty and
  // chunk 33 holds item 0.
  return {n * k / kChunkCount, n * (k + 1) / kChunkCount};
}

}  // namespace duovex
