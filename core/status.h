#pragma once
// The status shared by every long command: the progress of each phase (the engine keeps it and
// reports every change to the observer), the operations log, message pumping and the one
// cancellation mechanism.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/run_observer.h"

namespace duovex {

inline constexpr const char* kProgramName = "Duovex";
inline constexpr const char* kIdleOperationText = "No operations in progress.";

class Status {
 public:
  explicit Status(RunObserver& observer);

  RunObserver& observer() { return observer_; }

  // --- Phases. Progress never drops below 0 or above the total (a total below 0 counts 0).
  // The phase that the unnamed calls below address; a phase starts with PhaseStarted.
  void StartPhase(Phase phase);
  void FinishPhase(Phase phase) { observer_.PhaseFinished(phase); }
  void SetCurrentPhase(Phase phase) { current_phase_ = phase; }
  Phase current_phase() const { return current_phase_; }
  void SetPhaseTotal(Phase phase, int total);
  void SetPhaseProgress(Phase phase, int done);
  int PhaseProgress(Phase phase) const { return State(phase).done; }
  int PhaseTotal(Phase phase) const { return State(phase).total; }
  int PhasePercent(Phase phase) const { return Event(phase).Percent(); }
  // The same on the current phase.
  void SetMaximum(int total) { SetPhaseTotal(current_phase_, total); }
  void SetProgress(int done) { SetPhaseProgress(current_phase_, done); }
  void AddProgress(int step);
  int Percent() const { return PhasePercent(current_phase_); }
  int Maximum() const { return PhaseTotal(current_phase_); }
  int Progress() const { return PhaseProgress(current_phase_); }
  // The phase's loop moved on: progress `done`, at `current_file` when the phase names one.
  void Advance(int done, std::string_view current_file = {});
  void AdvanceBy(int step);

  void StartStep(Step step) { observer_.StepStarted(step); }

  // --- Operations log: "<short date> <long time>" + event + CR LF, appended to the log.
  void Log(std::string_view event);
  const std::string& log_text() const { return log_text_; }
  // Replaceable clock text so tests get fixed timestamps.
  void SetClockText(std::function<std::string()> clock_text) {
    clock_text_ = std::move(clock_text);
  }

  // --- Message pumping and cancellation.
  void ProcessMessages() { observer_.ProcessMessages(); }
  // Safe to call from a signal handler or inside ProcessMessages (a Stop button).
  void RequestCancel() { cancel_requested_.store(true); }
  void ClearCancel() { cancel_requested_.store(false); }
  bool CancelRequested() const { return cancel_requested_.load(); }
  void ThrowIfCancelled() const;  // throws Cancelled

  // Milliseconds on a monotonic clock (the tick counter of the refresh throttles).
  static std::int64_t TickMs();

 private:
  struct PhaseState {
    int done = 0;
    int total = 100;
  };
  const PhaseState& State(Phase phase) const { return phases_[static_cast<int>(phase)]; }
  PhaseState& State(Phase phase) { return phases_[static_cast<int>(phase)]; }
  ProgressEvent Event(Phase phase) const;
  void Report(Phase phase, std::string_view current_file = {}, bool advanced = false);

  RunObserver& observer_;
  Phase current_phase_ = Phase::kFileList;
  std::array<PhaseState, kPhaseCount> phases_{};
  std::string log_text_;
  std::function<std::string()> clock_text_;
  std::atomic<bool> cancel_requested_{false};
};

// The local date and time as the log writes them ("%x %X" under the current C locale).
std::string LocalDateTimeText();

// The chunked progress loop of the compare and results phases: 101 chunks, chunk k covering
// items n*k/101 .. n*(k+1)/101 - 1 (integer division), possibly empty. Every item falls into
// exactly one chunk, in order.
struct ChunkBounds {
  std::int64_t begin;  // first item
  std::int64_t end;    // one past the last item
};
inline constexpr int kChunkCount = 101;
ChunkBounds ChunkOf(std::int64_t n, int k);

// Runs on_chunk(k, begin, end) for k = 0..100.
template <typename OnChunk>
void ForEachChunk(std::int64_t n, OnChunk&& on_chunk) {
  for (int k = 0; k < kChunkCount; ++k) {
    const ChunkBounds bounds = ChunkOf(n, k);
    on_chunk(k, bounds.begin, bounds.end);
  }
}

}  // namespace duovex
