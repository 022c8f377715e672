#include "core/status.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "core/error.h"

namespace duovex {

Status::Status(Toolkit& toolkit) : toolkit_(toolkit), clock_text_(LocalDateTimeText) {
  progress_text_hook_ = [this](const std::string& status_text, const std::string& tray_text) {
    ShowProgressText(status_text, tray_text);
  };
}

const Status::GaugeState* Status::FindGauge(Control gauge) const {
  auto it = gauges_.find(gauge);
  return it == gauges_.end() ? nullptr : &it->second;
}

void Status::Paint(Control gauge) {
  const GaugeState& state = Gauge(gauge);
  toolkit_.ShowGauge(gauge, state.progress, state.maximum);
}

void Status::SetGaugeMaximum(Control gauge, int maximum) {
  GaugeState& state = Gauge(gauge);
  state.maximum = maximum;
  // A larger progress drops to the new maximum.
  state.progress = std::clamp(state.progress, 0, std::max(0, maximum));
  Paint(gauge);
}

void Status::SetGaugeProgress(Control gauge, int progress) {
  GaugeState& state = Gauge(gauge);
  state.progress = std::clamp(progress, 0, std::max(0, state.maximum));
  Paint(gauge);
}

void Status::AddGaugeProgress(Control gauge, int step) {
  GaugeState& state = Gauge(gauge);
  const long long sum = static_cast<long long>(state.progress) + step;
  state.progress = static_cast<int>(std::clamp<long long>(sum, 0, std::max(0, state.maximum)));
  Paint(gauge);
}

int Status::GaugeProgress(Control gauge) const {
  const GaugeState* state = FindGauge(gauge);
  return state ? state->progress : 0;
}

int Status::GaugeMaximum(Control gauge) const {
  const GaugeState* state = FindGauge(gauge);
  return state ? state->maximum : 100;
}

int Status::GaugePercent(Control gauge) const {
  const GaugeState* state = FindGauge(gauge);
  if (!state) return 0;
  if (state->maximum <= 0) return 0;
  return static_cast<int>(100LL * state->progress / state->maximum);
}

void Status::Log(std::string_view event) {
  std::string line = clock_text_();
  line += event;
  line += "\r\n";
  log_text_ += line;
  toolkit_.AppendLog(line);
}

void Status::SetOperation(const std::string& text) { toolkit_.SetText(Control::Label9, text); }

void Status::ReportProgressText(const std::string& status_text, const std::string& tray_text) {
  if (progress_text_hook_) progress_text_hook_(status_text, tray_text);
}

void Status::ShowProgressText(const std::string& caption_text, const std::string& tray_text) {
  const std::string caption = caption_text + " - " + kProgramName;
  toolkit_.SetCaption(caption);
  toolkit_.TrayHint(caption);
  if (tray_text.empty()) {
    toolkit_.TrayPicture();
  } else {
    toolkit_.TrayText(tray_text, true);
  }
}

void Status::ThrowIfCancelled() const {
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
  return {n * k / kChunkCount, n * (k + 1) / kChunkCount};
}

}  // namespace duovex
