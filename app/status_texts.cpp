/*
 * Turns steps, progress events and outcomes into display text, keeping no state. Overloads taking
 * a Step answer for a change of activity, those taking a ProgressEvent for movement within a
 * phase; an empty optional means there is no new text to show.
 */
#include "app/status_texts.h"

#include "core/status.h"
#include "results/file_size_text.h"

namespace duovex {

std::string OperationText(Step step) {
  switch (step) {
    case Step::kMakingFileList: return "Making File List...";
    case Step::kAutoSavingDatabase: return "AutoSaving DataBase...";
    case Step::kComparing: return "Comparing...";
    case Step::kPreparingResults: return "Preparing Results...";
    case Step::kIdle: return kIdleOperationText;
  }
  // Reached only by a value outside the cases above; having no default lets a compiler warn when a
  // Step is added.
  return {};
}

std::optional<std::string> OperationText(const ProgressEvent& event) {
  if (event.phase != Phase::kLoading || !event.advanced) return std::nullopt;
  return std::to_string(event.done) + " of " + std::to_string(event.total) + " Loading...  " +
         std::string(event.current_file);
}

// Comparing gets no caption here, since its caption carries a percentage and comes from progress
// events.
std::optional<CaptionText> CaptionOf(Step step) {
  switch (step) {
    case Step::kMakingFileList: return CaptionText{"Making File List", ""};
    case Step::kPreparingResults: return CaptionText{"Preparing Results", ""};
    default: return std::nullopt;
  }
}

std::optional<CaptionText> CaptionOf(const ProgressEvent& event) {
  if (!event.advanced) return std::nullopt;
  // At 42 percent, loading gives the caption "42% Loading" and the tray text "42%".
  const std::string percent = std::to_string(event.Percent());
  switch (event.phase) {
    case Phase::kLoading: return CaptionText{percent + "% Loading", percent + "%"};
    case Phase::kComparing: return CaptionText{percent + "% Comparing", percent + "%"};
    default: return std::nullopt;
  }
}

CaptionText CaptionOf(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCompleted: return {"Done", ""};
    case RunOutcome::kStopped: return {"Stopped", ""};
    case RunOutcome::kFailed: return {"Failed", ""};
  }
  return {};
}

// Only the text part is used; tray_text never reaches the title.
std::string WindowCaption(const CaptionText& caption) {
  return caption.text + " - " + kProgramName;
}

BalloonText ResultsBalloon(std::int64_t pairs) {
  if (pairs == 0) return {"Comparing completed", "No duplicates found"};
  return {"Comparing completed", std::to_string(pairs) + " duplicates found"};
}

std::string DatabaseSizeText(std::int64_t bytes) {
  return "DataBase Size: " + FormatFileSize(bytes);
}

}  // namespace duovex
