#pragma once
// A window-less toolkit that remembers what the engine showed, for tests: gauges, texts,
// hints, the log, the result list, enabled states, tray output, preview drawing calls. Answers
// to questions and dialogs are scripted in advance; an unscripted question answers No/cancel.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/toolkit.h"

namespace duovex {

class RecordingToolkit : public Toolkit {
 public:
  struct GaugeView {
    int progress = 0;
    int maximum = 100;
  };
  struct PreviewCall {
    Control image;
    enum Kind { kClear, kDraw, kFrame, kUnavailable } kind;
    Rect rect;  // destination of kDraw, frame of kFrame
    int bitmap_width = 0;
    int bitmap_height = 0;
    FrameColour colour = FrameColour::kBlack;
  };
  struct Balloon {
    std::string title;
    std::string text;
  };

  // --- What was shown.
  std::map<Control, GaugeView> gauges;
  std::map<Control, std::string> texts;
  std::map<Control, std::string> hints;
  std::string log;
  // The list box as the engine mirrored its rows onto it (tests check the two agree).
  std::vector<std::string> list_lines;
  int list_selected = -1;
  std::map<Control, bool> enabled;  // absent means enabled
  int active_page = 0;
  std::string caption;
  std::string tray_hint;
  std::string tray_text;
  bool tray_framed = false;
  std::vector<Balloon> balloons;
  std::vector<std::string> errors;
  std::vector<std::string> confirmations_asked;
  std::vector<std::pair<std::string, std::string>> shell_opens;  // file, working folder
  std::vector<int> priorities;
  std::vector<PreviewCall> previews;
  int process_messages_calls = 0;
  int show_main_window_calls = 0;
  int restore_calls = 0;
  // Every SetEnabled call in order, e.g. "TabSheet1=0".
  std::vector<std::string> enable_events;

  // --- Scripted answers, taken front first.
  std::deque<bool> confirm_answers;
  std::deque<std::optional<std::string>> folder_answers;
  std::deque<std::optional<std::string>> open_answers;
  std::deque<std::optional<std::string>> save_answers;
  // Runs inside ProcessMessages, as a user's click would (e.g. pressing Stop mid-run).
  std::function<void()> on_process_messages;

  bool IsEnabled(Control control) const;
  std::string Text(Control control) const;

  void ShowGauge(Control gauge, int progress, int maximum) override;
  void SetText(Control control, const std::string& text) override;
  void SetHint(Control control, const std::string& text) override;
  void AppendLog(const std::string& line) override;
  void ListClear() override;
  void ListAdd(const std::string& line) override;
  void ListDelete(int row) override;
  void ListSelect(int row) override;
  void SetEnabled(Control control, bool enabled) override;
  void SetActivePage(int page_index) override;
  void ProcessMessages() override;
  void ReportError(const std::string& text) override;
  void SetCaption(const std::string& caption) override;
  void RestoreApplication() override;
  void TrayHint(const std::string& text) override;
  void TrayText(const std::string& text, bool framed) override;
  void TrayPicture() override;
  void TrayBalloon(const std::string& title, const std::string& text) override;
  void ShowMainWindow() override;
  bool Confirm(const std::string& message) override;
  std::optional<std::string> BrowseFolder(const std::string& title) override;
  std::optional<std::string> OpenFileBox(const std::string& filter,
                                         const std::string& initial_folder) override;
  std::optional<std::string> SaveFileBox(const std::string& filter,
                                         const std::string& initial_folder) override;
  void ShellOpen(const std::string& file, const std::string& working_folder) override;
  void SetProcessPriority(int priority_index) override;
  void PreviewClear(Control image) override;
  void PreviewDraw(Control image, const Bitmap& bitmap, Rect destination) override;
  void PreviewFrame(Control image, Rect frame, FrameColour colour) override;
  void PreviewUnavailable(Control image) override;
};

}  // namespace duovex
