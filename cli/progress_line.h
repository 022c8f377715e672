#pragma once
// The command line's view of a run: no window. Progress goes to standard error as one updating
// line when standard error is a terminal; the operations log goes there too when asked for, and
// so does an error that ended the run. Nothing else of the events is shown: a headless run has
// no pages to lock and no pair to show.

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/run_observer.h"

namespace duovex {

class ProgressLine : public RunObserver {
 public:
  struct Options {
    bool show_progress = true;  // only honoured when the stream is a terminal
    bool show_log = false;
  };
  ProgressLine(Options options, std::FILE* stream = stderr);
  ~ProgressLine() override;

  void Progress(const ProgressEvent& event) override;
  void LogLine(const std::string& line) override;
  void Failed(const std::string& text) override;

  // An error of the command line itself, in the same place and form.
  void ReportError(const std::string& text);
  // Erases the progress line so that following output starts on a clean line.
  void ClearProgressLine();

 private:
  void Draw(const ProgressEvent& event);

  Options options_;
  std::FILE* stream_;
  bool progress_enabled_;
  bool line_drawn_ = false;
  std::int64_t last_draw_ms_ = 0;
  std::int64_t phase_start_ms_ = 0;
  Phase phase_ = Phase::kFileList;
};

}  // namespace duovex
