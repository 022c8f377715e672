#pragma once
// The window-toolkit services the engine uses. The engine never names a widget type: the
// desktop program implements this over Qt, the command line over a terminal, and tests use the
// recorder. Everything is called on one thread.

#include <optional>
#include <string>

#include "core/controls.h"
#include "core/rect.h"

namespace duovex {

class Bitmap;  // core/bitmap.h

enum class FrameColour { kBlack, kWhite };

inline constexpr const char* kResultsFileFilter = "Results files (*.RSL)|*.RSL";

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Gauges: the engine keeps progress and maximum (see Status) and asks for a repaint.
  virtual void ShowGauge(Control gauge, int progress, int maximum) = 0;

  // Label text and group-box captions; hints (tooltips).
  virtual void SetText(Control control, const std::string& text) = 0;
  virtual void SetHint(Control control, const std::string& text) = 0;

  // Operations log (Memo1): one line, ending in CR LF, appended to the log's text.
  virtual void AppendLog(const std::string& line) = 0;

  // The result list on screen (ListBox1): mirrors WorkingSets::rows, which the engine reads
  // (results/result_rows_view.h keeps the two together). Selecting -1 selects nothing.
  virtual void ListClear() = 0;
  virtual void ListAdd(const std::string& line) = 0;
  virtual void ListDelete(int row) = 0;
  virtual void ListSelect(int row) = 0;

  // Pages and buttons.
  virtual void SetEnabled(Control control, bool enabled) = 0;
  virtual void SetActivePage(int page_index) = 0;

  // Lets queued input and painting happen; handlers may run inside it.
  virtual void ProcessMessages() = 0;
  // An error that escaped a command: shown with its text, then the program goes on.
  virtual void ReportError(const std::string& text) = 0;

  // Window caption and application title (both get the same text).
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void RestoreApplication() = 0;

  // Tray icon.
  virtual void TrayHint(const std::string& text) = 0;
  virtual void TrayText(const std::string& text, bool framed) = 0;
  virtual void TrayPicture() = 0;  // back to the application icon
  virtual void TrayBalloon(const std::string& title, const std::string& text) = 0;
  virtual void ShowMainWindow() = 0;

  // Questions and dialogs.
  virtual bool Confirm(const std::string& message) = 0;  // true only for Yes
  virtual std::optional<std::string> BrowseFolder(const std::string& title) = 0;
  virtual std::optional<std::string> OpenFileBox(const std::string& filter,
                                                 const std::string& initial_folder) = 0;
  virtual std::optional<std::string> SaveFileBox(const std::string& filter,
                                                 const std::string& initial_folder) = 0;

  // Operating-system services; results are ignored by the callers.
  virtual void ShellOpen(const std::string& file, const std::string& working_folder) = 0;
  virtual void SetProcessPriority(int priority_index) = 0;  // 0 idle, 1 normal, 2 high

  // Preview boxes (Image1, Image2), drawn in this order of calls: clear, picture, frame, and
  // the failure text on top of whatever is there.
  virtual void PreviewClear(Control image) = 0;  // fill with the button-face colour
  virtual void PreviewDraw(Control image, const Bitmap& bitmap, Rect destination) = 0;
  virtual void PreviewFrame(Control image, Rect frame, FrameColour colour) = 0;
  virtual void PreviewUnavailable(Control image) = 0;  // "Preview not available", centred
};

}  // namespace duovex
