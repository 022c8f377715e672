/*
 * Builds the strip of decision controls and turns presses into calls on the engine. The two
 * decision buttons and the compare window's entry meet in Decide, which works on the groups
 * selected in the group view or, without any, on the selected row. Engine calls run through
 * ReportErrors, and Refresh then reads the undo steps and the hidden pairs back from the app, so
 * the count is not kept here. N and K arrive either as button shortcuts or through the event
 * filter of a watched view.
 */
#include "window/decision_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <utility>

#include "app/application.h"
#include "app/decision_actions.h"
#include "app/decisions.h"
#include "ui/qt_text.h"
#include "window/report_errors.h"

namespace duovex {

DecisionBar::DecisionBar(Application& app, WindowEvents& events, QWidget* parent)
    : QWidget(parent), app_(app), events_(events) {
  setObjectName(QStringLiteral("DecisionBar"));
  not_duplicate_ = new QPushButton(QStringLiteral("Not a duplicate"), this);
  not_duplicate_->setObjectName(QStringLiteral("NotDuplicateButton"));
  not_duplicate_->setShortcut(QKeySequence(Qt::Key_N));
  not_duplicate_->setToolTip(
      QStringLiteral("These are different pictures: never list this pair again (N)"));
  keep_all_ = new QPushButton(QStringLiteral("Keep all"), this);
  keep_all_->setObjectName(QStringLiteral("KeepAllButton"));
  keep_all_->setShortcut(QKeySequence(Qt::Key_K));
  keep_all_->setToolTip(QStringLiteral(
      "Duplicates, all wanted: hide this pair's group until a new file joins it (K)"));
  undo_ = new QPushButton(QStringLiteral("Undo decision"), this);
  undo_->setObjectName(QStringLiteral("UndoDecisionButton"));
  undo_->setToolTip(QStringLiteral(
      "Forget the last decision and bring its pairs back (Ctrl+Z, when no removal came after it)"));
  show_decided_ = new QCheckBox(QStringLiteral("Show decided pairs"), this);
  show_decided_->setObjectName(QStringLiteral("ShowDecidedToggle"));
  hidden_ = new QLabel(this);
  hidden_->setObjectName(QStringLiteral("DecidedCount"));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(not_duplicate_);
  layout->addWidget(keep_all_);
  layout->addWidget(undo_);
  layout->addWidget(show_decided_);
  layout->addWidget(hidden_, 1);

  connect(not_duplicate_, &QPushButton::clicked, this, &DecisionBar::NotDuplicateClick);
  connect(keep_all_, &QPushButton::clicked, this, &DecisionBar::KeepAllClick);
  connect(undo_, &QPushButton::clicked, this, &DecisionBar::UndoDecisionClick);
  connect(show_decided_, &QCheckBox::toggled, this, &DecisionBar::ShowDecidedToggled);
  Refresh();
}

void DecisionBar::WatchKeysOf(QWidget* view) { view->installEventFilter(this); }

bool DecisionBar::eventFilter(QObject* watched, QEvent* event) {
  // Qt sends ShortcutOverride first and, once that is accepted, delivers the key as a normal
  // KeyPress, so one press of N passes here twice.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored, but Ctrl+K or Shift+N leaves another modifier set and goes on to
    // the view.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key->key() == Qt::Key_N || key->key() == Qt::Key_K)) {
      // Claimed as the view's own key, so the buttons' shortcuts do not fire as well.
      event->accept();
      // Clicking on the override as well would decide twice for one press.
      if (event->type() == QEvent::KeyPress) {
        (key->key() == Qt::Key_N ? not_duplicate_ : keep_all_)->click();
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DecisionBar::TakeGroupsFrom(std::function<std::vector<int>()> selected_groups) {
  selected_groups_ = std::move(selected_groups);
}

void DecisionBar::Decide(DecisionKind kind, bool with_groups) {
  // The callback is tested first, since calling an empty std::function throws.
  const std::vector<int> groups =
      with_groups && selected_groups_ ? selected_groups_() : std::vector<int>{};
  const int row = app_.sets.rows.Selected();
  // Groups win over the row: with groups 2 and 5 selected and row 7 current, row 7 is not used. A
  // negative row means that no pair is selected.
  if (groups.empty() && row < 0) return;
  ReportErrors(events_, [&] {
    if (groups.empty()) {
      DecideOnRows(app_, kind, {row});
    } else {
      DecideOnGroups(app_, kind, groups);
    }
  });
  Refresh();
  emit Pressed();
}

void DecisionBar::NotDuplicateClick() { Decide(DecisionKind::kNotDuplicate, true); }
void DecisionBar::KeepAllClick() { Decide(DecisionKind::kKeepAll, true); }
void DecisionBar::DecideOnSelectedRow(DecisionKind kind) { Decide(kind, false); }

void DecisionBar::UndoDecisionClick() {
  ReportErrors(events_, [&] { UndoLastDecision(app_); });
  Refresh();
  emit Pressed();
}

// Unlike the decision handlers this emits no Pressed, so the keyboard is not sent back to the
// pairs.
void DecisionBar::ShowDecidedToggled(bool show) {
  ReportErrors(events_, [&] { ShowDecidedPairs(app_, show); });
  Refresh();
}

void DecisionBar::Refresh() {
  // The decision buttons stay enabled: the list changes its selection without telling, and a
  // press with no pair selected does nothing.
  undo_->setEnabled(!app_.decisions.steps.empty());
  const auto hidden = static_cast<long long>(app_.sets.decided_pairs.size());
  hidden_->setText(hidden > 0 ? ToQt(HiddenByDecisionsText(hidden)) : QString());
}

}  // namespace duovex
