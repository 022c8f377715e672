#pragma once
// The texts a front end with a window shows for the engine's events: the current-operation
// line, the caption with the tray's text, the balloon at the end of the results phase and the
// database size. They live here, without Qt, so that both the window and the tests use the
// same words.

#include <cstdint>
#include <optional>
#include <string>

#include "core/run_observer.h"

namespace duovex {

// A caption text (shown as text + " - Duovex" in the window title, the application title and
// the tray hint) and the tray's text: framed when not empty, the application icon when empty.
struct CaptionText {
  std::string text;
  std::string tray_text;
  bool operator==(const CaptionText&) const = default;
};

std::string OperationText(Step step);
// "N of M Loading...  <file>" while the loading phase advances; nothing otherwise.
std::optional<std::string> OperationText(const ProgressEvent& event);

std::optional<CaptionText> CaptionOf(Step step);
// "P% Loading" and "P% Comparing" as those phases advance.
std::optional<CaptionText> CaptionOf(const ProgressEvent& event);
CaptionText CaptionOf(RunOutcome outcome);
std::string WindowCaption(const CaptionText& caption);

struct BalloonText {
  std::string title;
  std::string text;
  bool operator==(const BalloonText&) const = default;
};
BalloonText ResultsBalloon(std::int64_t pairs);

std::string DatabaseSizeText(std::int64_t bytes);

}  // namespace duovex
