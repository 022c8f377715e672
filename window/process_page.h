#pragma once
// The Process page (TabSheet3): the four phase gauges, the current-operation label, the
// operations log, "Start process" and "Stop".

#include <QElapsedTimer>
#include <QWidget>
#include <string>

#include "app/pipeline.h"

class QLabel;
class QProgressBar;

namespace duovex {

class Application;

class ProcessPage : public QWidget {
  Q_OBJECT

 public:
  ProcessPage(Application& app, QWidget* parent = nullptr);

  bool running() const { return running_; }

  // "Start process": runs the start command on the window thread; events are processed
  // inside it, so the window stays alive and Stop can be pressed.
  RunOutcome BitBtn9Click();
  // "Stop": the run ends after the current file through the engine's cancellation.
  void BitBtnStopClick();

  // The loading phase's progress, from the engine's events: the speed and time left.
  void OnLoadingProgress(int done, int total);
  // After a removal that reports the space it freed: says it after the run's summary, on the
  // same line; an empty text leaves the run's summary alone.
  void ShowRemovalSpace(const std::string& space);

 signals:
  void RunFinished(duovex::RunOutcome outcome);

 private:
  Application& app_;
  bool running_ = false;
  QLabel* speed_;    // loading speed and time left
  QLabel* summary_;  // what the last run found, and the space the last removal freed
  QString run_summary_;
  void FinishLoadingSpeed(int done);
  QElapsedTimer loading_clock_;
  int loading_total_ = 0;         // the gauge's maximum in this run's loading phase; 0 before it
  int loading_first_ = 0;         // the first count seen
  bool loading_done_ = false;     // the phase's last file has been counted
  bool loading_counted_ = false;  // a count beyond the first seen, under loading_total_
};

}  // namespace duovex
