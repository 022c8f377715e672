/*
 * Draws run progress as a single terminal line that is overwritten in place, and prints log lines
 * and errors on the same stream. Draw leaves the cursor at the end of unfinished text and sets
 * line_drawn_; anything that prints a full line calls ClearProgressLine first, or its text would
 * be glued to the percentage. The phase start time and last draw time carry over between events to
 * give the rate and limit redrawing.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/status.h"

namespace duovex {
namespace {

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kFileList: return "Collecting files";
    case Phase::kLoading: return "Fingerprinting";
    case Phase::kComparing: return "Comparing";
    case Phase::kResults: return "Preparing results";
    case Phase::kOptimizing: return "Optimizing database";
  }
  return "Working";
}

// "42s", "3m 05s", "2h 07m".
std::string TimeLeftText(double seconds) {
  // Rounding comes before the unit is chosen, so 59.6 seconds reads "1m 00s" and not "60s". 185
  // gives "3m 05s"; from an hour on the seconds are dropped, so 7620 gives "2h 07m".
  const auto whole = std::llround(seconds);
  char text[48];
  if (whole < 60) {
    std::snprintf(text, sizeof text, "%llds", whole);
  } else if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lldm %02llds", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lldh %02lldm", whole / 3600, whole % 3600 / 60);
  }
  return text;
}

}  // namespace

// Without a terminal, progress is off for good, so a redirected stream gets no control sequences
// from Draw. Log lines and errors do not depend on this.
ProgressLine::ProgressLine(Options options, std::FILE* stream)
    : options_(options),
      stream_(stream),
      progress_enabled_(options.show_progress && ::isatty(::fileno(stream))) {}

ProgressLine::~ProgressLine() { ClearProgressLine(); }

void ProgressLine::ClearProgressLine() {
  if (!line_drawn_) return;
  // Carriage return, then the terminal's erase to the end of the line. With nothing drawn this is
  // skipped, which also keeps the sequence out of a redirected stream.
  std::fputs("\r\033[K", stream_);
  std::fflush(stream_);
  line_drawn_ = false;
}

void ProgressLine::Progress(const ProgressEvent& event) {
  if (!progress_enabled_) return;
  Draw(event);
}

void ProgressLine::Draw(const ProgressEvent& event) {
  const int progress = event.done;
  const int maximum = event.total;
  const std::int64_t now = Status::TickMs();
  // Runs before the redraw limit below, so a phase whose first event is not drawn still gets its
  // true start time. A count of 0 restarts the clock even within the same phase.
  if (event.phase != phase_ || progress == 0) {
    phase_ = event.phase;
    phase_start_ms_ = now;
  }
  // Redraw at most ten times a second, and always at the end of a phase.
  if (now - last_draw_ms_ < 100 && progress < maximum) return;
  last_draw_ms_ = now;
  // The 100LL makes the product 64-bit, so large counts cannot overflow, and a total of 0 gives 0
  // instead of a division by zero.
  const int percent = maximum > 0 ? static_cast<int>(100LL * progress / maximum) : 0;
  const double seconds = static_cast<double>(now - phase_start_ms_) / 1000.0;
  const double rate = seconds > 0 ? progress / seconds : 0.0;
  // Only the loading phase counts files; the compare and results phases count 100 steps, so
  // for them a count and a rate would mean nothing to the user.
  const bool counts_files = event.phase == Phase::kLoading;
  std::string text = PhaseName(event.phase);
  text += ": ";
  if (counts_files) text += std::to_string(progress) + " of " + std::to_string(maximum) + ", ";
  text += std::to_string(percent) + "%";
  // Left out at the end of a phase and before a rate is known, which also avoids dividing by zero.
  // Loading 250 of 1000 files in 5 seconds gives 25%, 50 files/s and 750 / 50 = "15s left".
  if (rate > 0 && progress < maximum) {
    char figures[64];
    const double left = (maximum - progress) / rate;
    if (counts_files) {
      std::snprintf(figures, sizeof figures, ", %.0f files/s", rate);
      text += figures;
    }
    text += ", " + TimeLeftText(left) + " left";
  }
  std::fprintf(stream_, "\r\033[K%s", text.c_str());
  std::fflush(stream_);
  line_drawn_ = true;
}

void ProgressLine::LogLine(const std::string& line) {
  if (!options_.show_log) return;
  ClearProgressLine();
  // A copy, since trailing line ends are stripped and exactly one newline is added back.
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::fprintf(stream_, "%s\n", text.c_str());
  std::fflush(stream_);
}

void ProgressLine::ReportError(const std::string& text) {
  ClearProgressLine();
  std::fprintf(stream_, "duovex-cli: %s\n", text.c_str());
  std::fflush(stream_);
}

void ProgressLine::Failed(const std::string& text) { ReportError(text); }

}  // namespace duovex
