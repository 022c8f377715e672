#pragma once
// The command line's toolkit: no window. Progress goes to standard error as one updating line
// when standard error is a terminal; the operations log goes there too when asked for.
// Questions are never asked: the command line decides through its flags.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/toolkit.h"

namespace duovex {

class TerminalToolkit : public Toolkit {
 public:
  struct Options {
    bool show_progress = true;  // only honoured when the stream is a terminal
    bool show_log = false;
  };
  TerminalToolkit(Options options, std::FILE* stream = stderr);
  ~TerminalToolkit() override;

  void ShowGauge(Control gauge, int progress, int maximum) override;
  void SetText(Control control, const std::string& text) override;
  void SetHint(Control, const std::string&) override {}
  void AppendLog(const std::string& line) override;
  // The result list is printed from the engine's rows at the end, not mirrored.
  void ListClear() override {}
  void ListAdd(const std::string&) override {}
  void ListDelete(int) override {}
  void ListSelect(int) override {}
  void SetEnabled(Control, bool) override {}
  void SetActivePage(int) override {}
  void ProcessMessages() override {}
  void ReportError(const std::string& text) override;
  void SetCaption(const std::string&) override {}
  void RestoreApplication() override {}
  void TrayHint(const std::string&) override {}
  void TrayText(const std::string&, bool) override {}
  void TrayPicture() override {}
  void TrayBalloon(const std::string&, const std::string&) override {}
  void ShowMainWindow() override {}
  // The engine's operations ask nothing; a question reaching here is answered No or
  // cancelled, so nothing is removed or written that a flag did not ask for.
  bool Confirm(const std::string&) override { return false; }
  std::optional<std::string> BrowseFolder(const std::string&) override { return std::nullopt; }
  std::optional<std::string> OpenFileBox(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFileBox(const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void ShellOpen(const std::string&, const std::string&) override {}
  void SetProcessPriority(int priority_index) override;
  void PreviewClear(Control) override {}
  void PreviewDraw(Control, const Bitmap&, Rect) override {}
  void PreviewFrame(Control, Rect, FrameColour) override {}
  void PreviewUnavailable(Control) override {}

  // Erases the progress line so that following output starts on a clean line.
  void ClearProgressLine();

 private:
  void DrawProgress(Control gauge, int progress, int maximum);

  Options options_;
  std::FILE* stream_;
  bool progress_enabled_;
  bool line_drawn_ = false;
  std::int64_t last_draw_ms_ = 0;
  std::int64_t phase_start_ms_ = 0;
  Control phase_gauge_ = Control::Gauge1;
  std::string operation_;
};

}  // namespace duovex
