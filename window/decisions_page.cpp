/*
 * Lists the stored decisions, filtered by a search text, and forgets the selected ones or all of
 * them. The handlers do not edit rows: each changes the decisions through the app and calls
 * Refresh, which rebuilds the list from what is stored. A row carries its decision's id as item
 * data, and ForgetClick goes from selection to decision by it. The constructor leaves the list
 * empty, so Refresh has to be called before the page shows anything.
 */
#include "window/decisions_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/application.h"
#include "app/decision_actions.h"
#include "app/decisions.h"
#include "ui/desktop_services.h"
#include "ui/qt_text.h"
#include "window/report_errors.h"

namespace duovex {

DecisionsPage::DecisionsPage(Application& app, WindowEvents& events, QWidget* parent)
    : QWidget(parent), app_(app), events_(events) {
  setObjectName(QStringLiteral("DecisionsPage"));
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("DecisionsSearch"));
  search_->setPlaceholderText(QStringLiteral("Search the files' paths"));
  search_->setClearButtonEnabled(true);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("DecisionsList"));
  list_->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Decision"), QStringLiteral("Time"),
                          QStringLiteral("Files")});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->header()->setStretchLastSection(true);
  forget_ = new QPushButton(QStringLiteral("Forget"), this);
  forget_->setObjectName(QStringLiteral("ForgetDecisionButton"));
  forget_all_ = new QPushButton(QStringLiteral("Forget all"), this);
  forget_all_->setObjectName(QStringLiteral("ForgetAllDecisionsButton"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(forget_);
  buttons->addWidget(forget_all_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(search_);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  connect(search_, &QLineEdit::textChanged, this, &DecisionsPage::Refresh);
  connect(forget_, &QPushButton::clicked, this, &DecisionsPage::ForgetClick);
  connect(forget_all_, &QPushButton::clicked, this, &DecisionsPage::ForgetAllClick);
}

void DecisionsPage::Refresh() {
  // Deletes the old items and their selection before the decisions are read, so that no stale rows
  // remain if the reading fails.
  list_->clear();
  ReportErrors(events_, [&] {
    // A file decided on and since moved shows where the last run found it.
    FollowDecidedFiles(app_);
    const QString wanted = search_->text();
    for (const Decision& decision : LoadedDecisions(app_).decisions) {
      QStringList paths;
      for (const DecidedFile& file : decision.files) paths.append(ToQt(file.path));
      const QString kind = ToQt(std::string(DecisionKindTitle(decision.kind)));
      // A decision is kept when its kind or one path matches, and then shows all its files: ALBUM
      // finds the pair /a/album/1.jpg and /b/2.jpg and lists both paths.
      if (!wanted.isEmpty() && !kind.contains(wanted, Qt::CaseInsensitive) &&
          paths.filter(wanted, Qt::CaseInsensitive).isEmpty()) {
        continue;
      }
      auto* item =
          new QTreeWidgetItem(list_, {QString::number(decision.id), kind, ToQt(decision.time),
                                      paths.join(QStringLiteral("\n"))});
      item->setData(0, Qt::UserRole, static_cast<qlonglong>(decision.id));
    }
  });
  forget_->setEnabled(list_->topLevelItemCount() > 0);
  forget_all_->setEnabled(list_->topLevelItemCount() > 0);
}

// Refresh deletes the items, so it waits until the loop has read the selected ids.
void DecisionsPage::ForgetClick() {
  ReportErrors(events_, [&] {
    for (const QTreeWidgetItem* item : list_->selectedItems()) {
      ForgetDecisionNow(app_, item->data(0, Qt::UserRole).toLongLong());
    }
  });
  Refresh();
}

void DecisionsPage::ForgetAllClick() {
  if (!events_.services().Confirm(
          this, QStringLiteral("Forget every decision? Their pairs come back at the next run."))) {
    return;
  }
  // Goes beyond the visible rows: decisions hidden by the search are forgotten too.
  ReportErrors(events_, [&] { ForgetAllDecisionsNow(app_); });
  Refresh();
}

}  // namespace duovex
