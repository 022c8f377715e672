/*
 * Shows a run on a stream as one progress line redrawn in place, with log and error lines printed
 * as permanent text. line_drawn_ records whether the progress line is on screen: AppendLog and
 * ReportError erase it first, and a later ShowGauge draws it again. The result list is held in
 * memory only, as lines_ and a selected row.
 */
#include "core/terminal_toolkit.h"

#include <unistd.h>

#include "core/process_priority.h"
#include "core/status.h"

namespace duovex {
namespace {

const char* PhaseName(Control gauge) {
  switch (gauge) {
    case Control::Gauge1: return "Collecting files";
    case Control::Gauge2: return "Fingerprinting";
    case Control::Gauge3: return "Comparing";
    case Control::Gauge4: return "Preparing results";
    case Control::Gauge6: return "Optimizing database";
    default: return "Working";
  }
}

}  // namespace

TerminalToolkit::TerminalToolkit(Options options, std::FILE* stream)
    : options_(options),
      stream_(stream),
      progress_enabled_(options.show_progress && ::isatty(::fileno(stream))) {}

// The stream must still be open here, because a leftover progress line is erased through it.
TerminalToolkit::~TerminalToolkit() { ClearProgressLine(); }

void TerminalToolkit::ClearProgressLine() {
  if (!line_drawn_) return;
  std::fputs("\r\033[K", stream_);
  std::fflush(stream_);
  line_drawn_ = false;
}

void TerminalToolkit::ShowGauge(Control gauge, int progress, int maximum) {
  if (!progress_enabled_) return;
  DrawProgress(gauge, progress, maximum);
}

void TerminalToolkit::DrawProgress(Control gauge, int progress, int maximum) {
  const std::int64_t now = Status::TickMs();
  // A new gauge or a progress of 0 restarts the clock that the rate is measured from.
  if (gauge != phase_gauge_ || progress == 0) {
    phase_gauge_ = gauge;
    phase_start_ms_ = now;
  }
  // Redraw at most ten times a second, and always at the end of a phase.
  if (now - last_draw_ms_ < 100 && progress < maximum) return;
  last_draw_ms_ = now;
  const int percent = maximum > 0 ? static_cast<int>(100LL * progress / maximum) : 0;
  const double seconds = static_cast<double>(now - phase_start_ms_) / 1000.0;
  // The rate is the average since the clock started: 200 of 1000 after 4 s gives 50/s, so 800 / 50
  // = 16 s left.
  const double rate = seconds > 0 ? progress / seconds : 0.0;
  char text[256];
  if (rate > 0 && progress < maximum) {
    const double left = (maximum - progress) / rate;
    std::snprintf(text, sizeof text, "%s: %d of %d, %d%%, %.0f/s, %.0fs left", PhaseName(gauge),
                  progress, maximum, percent, rate, left);
  } else {
    std::snprintf(text, sizeof text, "%s: %d of %d, %d%%", PhaseName(gauge), progress, maximum,
                  percent);
  }
  std::fprintf(stream_, "\r\033[K%s", text);
  std::fflush(stream_);
  line_drawn_ = true;
}

void TerminalToolkit::SetText(Control control, const std::string& text) {
  if (control == Control::Label9) operation_ = text;
}

void TerminalToolkit::AppendLog(const std::string& line) {
  if (!options_.show_log) return;
  ClearProgressLine();
  // Trailing CR and LF are stripped so that the terminal gets exactly one newline.
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::fprintf(stream_, "%s\n", text.c_str());
  std::fflush(stream_);
}

void TerminalToolkit::ListClear() {
  lines_.clear();
  selected_ = -1;
}
void TerminalToolkit::ListAdd(const std::string& line) { lines_.push_back(line); }
void TerminalToolkit::ListDelete(int row) {
  if (row < 0 || row >= ListCount()) return;
  lines_.erase(lines_.begin() + row);
  // Later rows move up by one, so a selection on row 5 becomes 4 when row 3 goes; deleting the
  // selected row leaves nothing selected.
  if (selected_ == row) selected_ = -1;
  else if (selected_ > row) --selected_;
}
void TerminalToolkit::ListSelect(int row) { selected_ = (row >= 0 && row < ListCount()) ? row : -1; }

void TerminalToolkit::ReportError(const std::string& text) {
  ClearProgressLine();
  std::fprintf(stream_, "duovex-cli: %s\n", text.c_str());
  std::fflush(stream_);
}

void TerminalToolkit::SetProcessPriority(int priority_index) { ApplyProcessPriority(priority_index); }

}  // namespace duovex
