#pragma once
// The status outputs shared by every long command: the gauges (the engine keeps their state,
// the toolkit paints them), the operations log, the current-operation label, the progress-text
// hook, message pumping and the one cancellation mechanism.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/controls.h"
#include "core/toolkit.h"

namespace duovex {

inline constexpr const char* kProgramName = "Duovex";
inline constexpr const char* kIdleOperationText = "No operations in progress.";

class Status {
 public:
  explicit Status(Toolkit& toolkit);

  Toolkit& toolkit() { return toolkit_; }

  // --- Gauges. Minimum is always 0; progress is clamped to 0..maximum.
  void SetCurrentGauge(Control gauge) { current_gauge_ = gauge; }
  Control current_gauge() const { return current_gauge_; }
  void SetGaugeMaximum(Control gauge, int maximum);
  void SetGaugeProgress(Control gauge, int progress);
  void AddGaugeProgress(Control gauge, int step);
  int GaugeProgress(Control gauge) const;
  int GaugeMaximum(Control gauge) const;
  int GaugePercent(Control gauge) const;  // Trunc(100 * progress / maximum); 0 if maximum is 0
  // The same on the current gauge.
  void SetMaximum(int maximum) { SetGaugeMaximum(current_gauge_, maximum); }
  void SetProgress(int progress) { SetGaugeProgress(current_gauge_, progress); }
  void AddProgress(int step) { AddGaugeProgress(current_gauge_, step); }
  int Percent() const { return GaugePercent(current_gauge_); }
  int Maximum() const { return GaugeMaximum(current_gauge_); }
  int Progress() const { return GaugeProgress(current_gauge_); }

  // --- Operations log: "<short date> <long time>" + event + CR LF, appended to the log.
  void Log(std::string_view event);
  const std::string& log_text() const { return log_text_; }
  // Replaceable clock text so tests get fixed timestamps.
  void SetClockText(std::function<std::string()> clock_text) {
    clock_text_ = std::move(clock_text);
  }

  // --- Current-operation label (Label9).
  void SetOperation(const std::string& text);

  // --- Progress-text hook: lower layers report (status text, tray text) through it.
  void ReportProgressText(const std::string& status_text, const std::string& tray_text);
  void SetProgressTextHook(std::function<void(const std::string&, const std::string&)> hook) {
    progress_text_hook_ = std::move(hook);
  }
  // Caption = text + " - Duovex" (window, application title, tray hint); tray text framed, or
  // the application icon when the tray text is empty.
  void ShowProgressText(const std::string& caption_text, const std::string& tray_text);

  // --- Message pumping and cancellation.
  void ProcessMessages() { toolkit_.ProcessMessages(); }
  // Safe to call from a signal handler or inside ProcessMessages (a Stop button).
  void RequestCancel() { cancel_requested_.store(true); }
  void ClearCancel() { cancel_requested_.store(false); }
  bool CancelRequested() const { return cancel_requested_.load(); }
  void ThrowIfCancelled() const;  // throws Cancelled

  // Milliseconds on a monotonic clock (the tick counter of the refresh throttles).
  static std::int64_t TickMs();

 private:
  struct GaugeState {
    int progress = 0;
    int maximum = 100;
  };
  GaugeState& Gauge(Control gauge) { return gauges_[gauge]; }
  const GaugeState* FindGauge(Control gauge) const;
  void Paint(Control gauge);

  Toolkit& toolkit_;
  Control current_gauge_ = Control::Gauge1;
  std::map<Control, GaugeState> gauges_;
  std::string log_text_;
  std::function<std::string()> clock_text_;
  std::function<void(const std::string&, const std::string&)> progress_text_hook_;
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
