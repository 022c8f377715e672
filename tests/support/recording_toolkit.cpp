/*
 * Stands in for the window in tests: output calls are stored in public fields, either as the
 * latest value or as a growing list, and questions are answered from queues the test fills
 * beforehand. The list calls keep lines and selection in step as a list box would. ProcessMessages
 * hands control back to the test in the middle of engine work through on_process_messages.
 */
#include "tests/support/recording_toolkit.h"

#include "core/bitmap.h"

namespace duovex {

// A control that was never switched on or off counts as enabled.
bool RecordingToolkit::IsEnabled(Control control) const {
  auto it = enabled.find(control);
  return it == enabled.end() || it->second;
}

std::string RecordingToolkit::Text(Control control) const {
  // Uses find because operator[] would insert an entry and can't be called in a const method.
  auto it = texts.find(control);
  return it == texts.end() ? std::string() : it->second;
}

void RecordingToolkit::ShowGauge(Control gauge, int progress, int maximum) {
  gauges[gauge] = {progress, maximum};
}
void RecordingToolkit::SetText(Control control, const std::string& text) { texts[control] = text; }
void RecordingToolkit::SetHint(Control control, const std::string& text) { hints[control] = text; }
void RecordingToolkit::AppendLog(const std::string& line) { log += line; }

void RecordingToolkit::ListClear() {
  list_lines.clear();
  list_selected = -1;
}
void RecordingToolkit::ListAdd(const std::string& line) { list_lines.push_back(line); }
// A row out of range is ignored. Otherwise the selection stays on its line: with row 4 selected,
// deleting row 1 makes it 3, and deleting row 4 leaves none selected.
void RecordingToolkit::ListDelete(int row) {
  if (row < 0 || row >= static_cast<int>(list_lines.size())) return;
  list_lines.erase(list_lines.begin() + row);
  if (list_selected == row)
    list_selected = -1;
  else if (list_selected > row)
    --list_selected;
}
void RecordingToolkit::ListSelect(int row) {
  // A row out of range, such as -1, clears the selection.
  list_selected = (row >= 0 && row < static_cast<int>(list_lines.size())) ? row : -1;
}

void RecordingToolkit::SetEnabled(Control control, bool on) {
  enabled[control] = on;
  // The map keeps the last state alone, while this list also shows the order and repeated calls.
  enable_events.push_back(std::string(ControlName(control)) + (on ? "=1" : "=0"));
}
void RecordingToolkit::SetActivePage(int page_index) { active_page = page_index; }

void RecordingToolkit::ProcessMessages() {
  ++process_messages_calls;
  if (on_process_messages) on_process_messages();
}
void RecordingToolkit::ReportError(const std::string& text) { errors.push_back(text); }
void RecordingToolkit::SetCaption(const std::string& text) { caption = text; }
void RecordingToolkit::RestoreApplication() { ++restore_calls; }
void RecordingToolkit::TrayHint(const std::string& text) { tray_hint = text; }
void RecordingToolkit::TrayText(const std::string& text, bool framed) {
  tray_text = text;
  tray_framed = framed;
}
// Going back to the picture drops the text and its frame but leaves the hint as it was.
void RecordingToolkit::TrayPicture() {
  tray_text.clear();
  tray_framed = false;
}
void RecordingToolkit::TrayBalloon(const std::string& title, const std::string& text) {
  balloons.push_back({title, text});
}
void RecordingToolkit::ShowMainWindow() { ++show_main_window_calls; }

namespace {
// Takes the oldest scripted answer and uses it up, or returns the fallback when none is left.
template <typename T>
T TakeFront(std::deque<T>& answers, T fallback) {
  if (answers.empty()) return fallback;
  // Moved out before pop_front, which destroys the front element.
  T answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}
}  // namespace

bool RecordingToolkit::Confirm(const std::string& message) {
  // Recorded before the answer is looked up, so an unscripted question shows up here too.
  confirmations_asked.push_back(message);
  return TakeFront(confirm_answers, false);
}
std::optional<std::string> RecordingToolkit::BrowseFolder(const std::string&) {
  // The type is spelled out because std::nullopt has a type of its own, and deducing T from both
  // arguments would fail. A scripted nullopt acts as a cancel and is used up like other answers.
  return TakeFront<std::optional<std::string>>(folder_answers, std::nullopt);
}
std::optional<std::string> RecordingToolkit::OpenFileBox(const std::string&, const std::string&) {
  return TakeFront<std::optional<std::string>>(open_answers, std::nullopt);
}
std::optional<std::string> RecordingToolkit::SaveFileBox(const std::string&, const std::string&) {
  return TakeFront<std::optional<std::string>>(save_answers, std::nullopt);
}
void RecordingToolkit::ShellOpen(const std::string& file, const std::string& working_folder) {
  shell_opens.emplace_back(file, working_folder);
}
void RecordingToolkit::SetProcessPriority(int priority_index) {
  priorities.push_back(priority_index);
}

void RecordingToolkit::PreviewClear(Control image) {
  // The empty rectangle, zero sizes and black are fillers that carry no meaning for a clear.
  previews.push_back({image, PreviewCall::kClear, {}, 0, 0, FrameColour::kBlack});
}
// Keeps the size of the bitmap and not its pixels, so a test can check what was drawn where
// without holding on to the image.
void RecordingToolkit::PreviewDraw(Control image, const Bitmap& bitmap, Rect destination) {
  previews.push_back({image, PreviewCall::kDraw, destination, bitmap.Width(), bitmap.Height(),
                      FrameColour::kBlack});
}
void RecordingToolkit::PreviewFrame(Control image, Rect frame, FrameColour colour) {
  previews.push_back({image, PreviewCall::kFrame, frame, 0, 0, colour});
}
void RecordingToolkit::PreviewUnavailable(Control image) {
  previews.push_back({image, PreviewCall::kUnavailable, {}, 0, 0, FrameColour::kBlack});
}

}  // namespace duovex
