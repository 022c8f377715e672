#include "window/process_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/application.h"
#include "app/empty_scan_hint.h"
#include "core/error.h"
#include "core/status.h"
#include "ui/elided_label.h"
#include "ui/named_label.h"
#include "window/report_errors.h"
#include "window/run_speed.h"

namespace duovex {

ProcessPage::ProcessPage(Application& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("TabSheet3"));

  auto* progress = new QGroupBox(QStringLiteral("Progress"), this);
  progress->setObjectName(QStringLiteral("GroupBox3"));
  auto* progress_layout = new QVBoxLayout(progress);
  const char* captions[4] = {"Creating FileList", "Preloading images", "Comparing",
                             "Preparing results"};
  for (int i = 0; i < 4; ++i) {
    progress_layout->addWidget(NamedLabel(QStringLiteral("Label%1").arg(10 + i),
                                          QString::fromLatin1(captions[i]), progress));
    auto* gauge = new QProgressBar(progress);
    gauge->setObjectName(QStringLiteral("Gauge%1").arg(i + 1));
    gauge->setRange(0, 100);
    gauge->setValue(0);
    progress_layout->addWidget(gauge);
  }
  progress_layout->addStretch(1);

  auto* operations = new QGroupBox(QStringLiteral("Operations"), this);
  operations->setObjectName(QStringLiteral("GroupBox4"));
  auto* operations_layout = new QVBoxLayout(operations);
  operations_layout->addWidget(
      NamedLabel(QStringLiteral("Label8"), QStringLiteral("Current operation:"), operations));
  // The current operation names each file as it is loaded: a long path is elided in its middle
  // rather than widening this column at the expense of the gauges.
  ElidedLabel* operation = NamedElidedLabel(QStringLiteral("Label9"), operations);
  operation->setText(QString::fromLatin1(kIdleOperationText));
  operation->setMinimumWidth(1);
  operation->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  operations_layout->addWidget(operation);
  operations_layout->addWidget(
      NamedLabel(QStringLiteral("Label6"), QStringLiteral("Operations log:"), operations));
  auto* memo = new QPlainTextEdit(operations);
  memo->setObjectName(QStringLiteral("Memo1"));
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  operations_layout->addWidget(memo, 1);

  auto* start = new QPushButton(QStringLiteral("Start process"), this);
  start->setObjectName(QStringLiteral("BitBtn9"));
  auto* stop = new QPushButton(QStringLiteral("Stop"), this);
  stop->setObjectName(QStringLiteral("BitBtnStop"));
  stop->setEnabled(false);
  connect(start, &QPushButton::clicked, this, [this] { BitBtn9Click(); });
  connect(stop, &QPushButton::clicked, this, &ProcessPage::BitBtnStopClick);

  // Beside the buttons, in the room the row leaves: the loading speed during a run and a summary
  // after it.
  auto* notes = new QVBoxLayout;
  speed_ = NamedLabel(QStringLiteral("RunSpeed"), QString(), this);
  summary_ = NamedLabel(QStringLiteral("RunSummary"), QString(), this);
  // However long the texts grow, the row keeps its width; the hint shows them whole.
  for (QLabel* note : {speed_, summary_}) {
    note->setMinimumWidth(1);
    note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  notes->addWidget(speed_);
  notes->addWidget(summary_);

  auto* buttons = new QHBoxLayout;
  buttons->addLayout(notes, 1);
  buttons->addWidget(stop);
  buttons->addWidget(start);

  auto* columns = new QHBoxLayout;
  // The gauges' column keeps its share whatever the texts on the right say.
  progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  operations->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  columns->addWidget(progress, 2);
  columns->addWidget(operations, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(buttons);
}

RunOutcome ProcessPage::BitBtn9Click() {
  running_ = true;
  speed_->clear();
  summary_->clear();
  run_summary_.clear();
  loading_total_ = 0;
  loading_first_ = 0;
  loading_done_ = false;
  loading_counted_ = false;
  loading_clock_.invalidate();
  const RunOutcome outcome = RunScan(app_);
  running_ = false;
  // A stopped or failed run leaves no speed of a phase it did not finish.
  if (!loading_done_ && outcome != RunOutcome::kCompleted) speed_->clear();
  QString summary = RunSummaryText(outcome, app_.last_run);
  // "0 files found" alone leaves a new user guessing; a second look at the folders says why.
  if (outcome == RunOutcome::kCompleted && app_.last_run.files_found == 0) {
    std::string hint;
    try {
      hint = EmptyScanHint(app_);
    } catch (const Error&) {
      // The hint is a second look only; a folder that cannot be read again gives none.
    }
    if (!hint.empty()) summary += QStringLiteral(". ") + QString::fromStdString(hint);
  }
  run_summary_ = summary;
  summary_->setText(summary);
  summary_->setToolTip(summary_->text());
  emit RunFinished(outcome);
  return outcome;
}

void ProcessPage::ShowRemovalSpace(const std::string& space) {
  // A removal that says nothing of its space leaves no older removal's figure in view.
  if (space.empty()) {
    summary_->setText(run_summary_);
    summary_->setToolTip(summary_->text());
    return;
  }
  // One line: the run's summary, then what the last removal freed.
  const QString removal = QStringLiteral("Last removal: ") + QString::fromStdString(space);
  summary_->setText(run_summary_.isEmpty() ? removal
                                           : run_summary_ + QStringLiteral(". ") + removal);
  summary_->setToolTip(summary_->text());
}

// The loading phase reports its total (the number of files), then counts them; the speed is
// measured from the first count seen, over the files counted since.
void ProcessPage::OnLoadingProgress(int done, int total) {
  if (!running_ || done < 0 || loading_done_) return;
  // The gauge going over to another scale once files were counted is the phase's end: it
  // counts its files only now and then, and a short phase may never report its last one.
  if (loading_counted_ && total != loading_total_) {
    FinishLoadingSpeed(loading_total_);
    return;
  }
  // A count seen under another total starts the measurement anew, so that a total left from
  // the previous run is never taken for the number of files.
  if (loading_total_ == 0 || total != loading_total_) {
    if (total <= 0 || done >= total) return;
    loading_total_ = total;
    loading_first_ = done;
    loading_clock_.start();
    return;
  }
  if (done > loading_first_) loading_counted_ = true;
  if (!loading_clock_.isValid() || total != loading_total_) return;
  const double seconds = loading_clock_.elapsed() / 1000.0;
  const int measured = done - loading_first_;
  if (done >= total) {
    FinishLoadingSpeed(done);
    return;
  }
  const QString text = LoadingSpeedText(measured, total - loading_first_, seconds);
  if (!text.isEmpty()) speed_->setText(text);
}

// The phase's files are all counted (`done` of them): how long they took, or nothing when that
// was too short to measure, but never a speed with time "left".
void ProcessPage::FinishLoadingSpeed(int done) {
  const double seconds = loading_clock_.elapsed() / 1000.0;
  const QString text = LoadingDoneText(loading_total_, done - loading_first_, seconds);
  if (text.isEmpty()) {
    speed_->clear();
  } else {
    speed_->setText(text);
  }
  loading_clock_.invalidate();
  loading_done_ = true;  // the gauge's return to 100 % afterwards is no count of files
}

void ProcessPage::BitBtnStopClick() { app_.status.RequestCancel(); }

}  // namespace duovex
