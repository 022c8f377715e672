/*
 * Asks the user to confirm a removal plan, with a tick box for each file in it. The dialog works
 * on its own copy of the plan: the constructor builds one tree row per entry, the check states
 * then hold the user's choice, and ChosenPlan() reads them back into a fresh copy. Both the
 * summary line and the final answer come from that method, so they cannot disagree.
 */
#include "ui/removal_preview.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "results/file_size_text.h"

namespace duovex {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

RemovalPreview::RemovalPreview(const QString& question, const RemovalPlan& plan, QWidget* parent)
    : QDialog(parent), plan_(plan) {
  setObjectName(QStringLiteral("RemovalPreview"));
  setWindowTitle(QStringLiteral("Confirm"));
  auto* layout = new QVBoxLayout(this);
  auto* asked = new QLabel(question, this);
  asked->setObjectName(QStringLiteral("RemovalPreviewQuestion"));
  asked->setWordWrap(true);
  layout->addWidget(asked);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("RemovalPreviewList"));
  list_->setColumnCount(3);
  list_->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Why"), QStringLiteral("Size")});
  list_->setRootIsDecorated(true);
  list_->setUniformRowHeights(true);
  // Grouped under the file each removal leaves in place, in the order of the plan.
  std::map<std::int32_t, QTreeWidgetItem*> groups;
  for (const PlannedRemoval& entry : plan_.entries) {
    // A new key starts as a null pointer, which marks a group still to be made. Entries whose kept
    // values are 3, 7, 3 give two groups: the first holds entries 0 and 2, the second entry 1. The
    // map only finds the groups; the tree owns them.
    QTreeWidgetItem*& group = groups[entry.kept];
    if (group == nullptr) {
      group = new QTreeWidgetItem(list_, {QStringLiteral("Keeps ") + Text(entry.kept_path)});
      group->setFlags(Qt::ItemIsEnabled);
      group->setExpanded(true);
    }
    auto* item = new QTreeWidgetItem(
        group, {Text(entry.path), Text(entry.reason), Text(FormatFileSize(entry.size))});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, entry.chosen ? Qt::Checked : Qt::Unchecked);
    // One item per entry in plan order, whatever group it is shown under; ChosenPlan() pairs the
    // two by index.
    items_.push_back(item);
  }
  list_->expandAll();
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  list_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  list_->header()->setStretchLastSection(false);
  layout->addWidget(list_, 1);

  summary_ = new QLabel(this);
  summary_->setObjectName(QStringLiteral("RemovalPreviewSummary"));
  summary_->setWordWrap(true);
  layout->addWidget(summary_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
  // Enter answers No unless the user moves to Yes, so a stray key press removes nothing.
  buttons->button(QDialogButtonBox::No)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Connected only after the rows are filled, since setCheckState() also raises itemChanged and
  // UpdateSummary() needs summary_ and a complete items_.
  connect(list_, &QTreeWidget::itemChanged, this, [this] { UpdateSummary(); });
  UpdateSummary();
  resize(900, 480);
}

RemovalPlan RemovalPreview::ChosenPlan() const {
  RemovalPlan chosen = plan_;
  for (std::size_t k = 0; k < items_.size(); ++k) {
    // Unticked entries stay in the plan with chosen set to false, so the entry count does not
    // change.
    chosen.entries[k].chosen = items_[k]->checkState(0) == Qt::Checked;
  }
  return chosen;
}

void RemovalPreview::UpdateSummary() {
  const RemovalPlan chosen = ChosenPlan();
  const std::size_t count = chosen.ChosenCount();
  QString text =
      QStringLiteral("%1 of %2 %3 ticked, %4, ")
          .arg(count)
          .arg(chosen.entries.size())
          .arg(chosen.entries.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"))
          .arg(Text(FormatFileSize(chosen.ChosenSize())));
  text += Text(plan_.destination) + QStringLiteral(".");
  if (plan_.protected_pairs > 0) {
    text += QStringLiteral(" %1 pairs of two protected files stay.").arg(plan_.protected_pairs);
  }
  if (plan_.held_pairs > 0) {
    text += QStringLiteral(" %1 pairs stay so that no kept file goes.").arg(plan_.held_pairs);
  }
  text += Text(plan_.remote_holds.QuestionText());
  summary_->setText(text);
}

bool ReviewRemovalPlan(QWidget* parent, const QString& question, RemovalPlan& plan) {
  RemovalPreview preview(question, plan, parent);
  if (preview.exec() != QDialog::Accepted) return false;
  // The caller's plan is overwritten only after Yes; any other way out leaves it as it was.
  plan = preview.ChosenPlan();
  return true;
}

}  // namespace duovex
