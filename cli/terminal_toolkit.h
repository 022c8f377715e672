#pragma once
// The command line's toolkit: no window. Progress goes to standard error as one updating line
// when standard error is a terminal; the operations log goes there too when asked for.
// Questions are never asked interactively: the command line decides through its flags.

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
  void ListClear() override;
  void ListAdd(const std::string& line) override;
  void ListDelete(int row) override;
  void ListSelect(int row) override;
  int ListSelected() const override { return selected_; }
  int ListCount() const override { return static_cast<int>(lines_.size()); }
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
  bool Confirm(const std::string&) override { return confirm_answer_; }
  std::optional<std::string> BrowseFolder(const std::string&) override { return std::nullopt; }
  std::optional<std::string> OpenFileBox(const std::string&, const std::string&) override {
    return file_box_answer_;
  }
  std::optional<std::string> SaveFileBox(const std::string&, const std::string&) override {
    return file_box_answer_;
  }
  void ShellOpen(const std::string&, const std::string&) override {}
  void SetProcessPriority(int priority_index) override;
  void PreviewClear(Control) override {}
  void PreviewDraw(Control, const Bitmap&, Rect) override {}
  void PreviewFrame(Control, Rect, FrameColour) override {}
  void PreviewUnavailable(Control) override {}

  // The answers that the command line's flags give in place of a user: the path both file boxes
  // return (none: the box is cancelled) and the answer to every confirmation (false: No).
  void SetFileBoxAnswer(std::optional<std::string> path) { file_box_answer_ = std::move(path); }
  void SetConfirmAnswer(bool yes) { confirm_answer_ = yes; }

  const std::vector<std::string>& lines() const { return lines_; }
  // How many errors the engine's commands reported: they report and return, so this is how the
  // command line learns that one failed.
  int reported_errors() const { return reported_errors_; }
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
  std::vector<std::string> lines_;
  int selected_ = -1;
  std::optional<std::string> file_box_answer_;
  bool confirm_answer_ = false;
  int reported_errors_ = 0;
};

}  // namespace duovex
