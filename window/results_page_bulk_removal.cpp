// The Results page's bulk removals: Auto Delete over the whole list and Keep best over the
// selected groups, each asked first, run with the pages locked and a progress window with a
// Stop while files remain, and regrouped once at the end.

#include <QCheckBox>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "app/application.h"
#include "app/group_removal.h"
#include "app/keeper_setup.h"
#include "app/operations.h"
#include "window/group_view.h"
#include "window/report_errors.h"
#include "window/results_page.h"
#include "window/window_events.h"

namespace duovex {

ResultsPage::Removing::Removing(ResultsPage& page) : page_(page) { page_.removing_ = true; }

// At the end of the handler, after what it does with the lists.
ResultsPage::Removing::~Removing() {
  page_.removing_ = false;
  if (page_.progress_ != nullptr) {
    page_.progress_->close();
    page_.progress_->deleteLater();
    page_.progress_ = nullptr;
  }
  emit page_.RemovalFinished();
}

// Asks first; with the trash or protected folders in use the question names how many files go
// where, and a summary follows.
void ResultsPage::BitBtn11Click() {
  std::string question;
  RemovalPlan plan;
  ReportErrors(events_, [&] {
    question = AutoDeleteQuestion(app_);
    plan = PlanAutoDeletePairs(app_);
  });
  if (question.empty() || !events_.ReviewRemovals(question, plan)) return;
  std::string summary;
  const Removing removing(*this);
  ReportErrors(events_, [&] {
    const AutoDeleteResult result = AutoDeleteAsPlanned(app_, plan);
    summary = result.summary;
    if (!result.failures.empty()) events_.ReportError(RemovalFailuresText(result.failures));
  });
  if (group_toggle_->isChecked()) regroup_->start();
  GuardProtectedFiles();
  if (summary.empty()) return;
  auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Auto Delete"),
                              QString::fromStdString(summary), QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("AutoDeleteSummary"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (MethodOf(app_.settings) == RemovalMethod::kGarbage) {
    QPushButton* open =
        box->addButton(QStringLiteral("Open garbage folder"), QMessageBox::ActionRole);
    const std::string garbage = app_.settings.Garbage;
    connect(open, &QPushButton::clicked, this, [this, garbage] { events_.ShellOpen(garbage); });
  }
  box->open();
}

void ResultsPage::ShowRemovalProgress(int done, int total) {
  if (!removing_) return;
  if (progress_ == nullptr) {
    if (done >= total) return;  // over before it needed a bar
    progress_ = new QProgressDialog(QStringLiteral("Removing files..."), QStringLiteral("&Stop"), 0,
                                    total, this);
    progress_->setObjectName(QStringLiteral("RemovalProgress"));
    progress_->setWindowTitle(QStringLiteral("Removing"));
    // Not modal: the window stays responsive, and closing it stops the removal as Stop does.
    progress_->setWindowModality(Qt::NonModal);
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    progress_->setMinimumDuration(0);
    // Stop ends the removal after the current file; the journal holds every file gone so far.
    connect(progress_, &QProgressDialog::canceled, this, [this] { app_.status.RequestCancel(); });
    progress_->show();
  }
  progress_->setMaximum(total);
  progress_->setValue(std::min(done, total));
  progress_->setLabelText(QStringLiteral("Removing files: %1 of %2").arg(done).arg(total));
}

void ResultsPage::KeepBestClick() {
  // A change of the list not yet folded in: the groups are numbered anew first (the selection
  // follows each group's best file), so the numbers asked for are those of the list as it is.
  if (regroup_->isActive()) {
    regroup_->stop();
    group_view_->Rebuild();
  }
  const std::vector<int> groups = group_view_->SelectedGroups();
  if (groups.empty()) return;
  std::string question;
  RemovalPlan plan;
  ReportErrors(events_, [&] {
    question = KeepBestQuestion(app_, groups, GroupView::kFolding);
    plan = PlanKeepBest(app_, groups, GroupView::kFolding);
  });
  if (question.empty() || !events_.ReviewRemovals(question, plan)) return;
  const Removing removing(*this);
  ReportErrors(events_, [&] {
    const std::vector<std::string> failures =
        KeepBestAsPlanned(app_, groups, plan, GroupView::kFolding);
    if (!failures.empty()) events_.ReportError(RemovalFailuresText(failures));
  });
  regroup_->stop();
  group_view_->Rebuild();
  GuardProtectedFiles();
}

}  // namespace duovex
