#pragma once
// The Process page (TabSheet3): the four phase gauges, the current-operation label, the
// operations log, "Start process" and "Stop".

#include <QWidget>

#include "app/pipeline.h"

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

 signals:
  void RunFinished(duovex::RunOutcome outcome);

 private:
  Application& app_;
  bool running_ = false;
};

}  // namespace duovex
