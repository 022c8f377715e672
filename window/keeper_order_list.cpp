/*
 * Keeps a rule list and its text form in step, in both directions. SetText parses text into ticked
 * and unticked rows without emitting anything; a tick, a drag or MoveCurrent ends in ListChanged,
 * which rebuilds the text from the rows and emits TextChanged. The filling_ flag separates the two
 * directions: while it is set, ListChanged returns at once, so rows changed by code are not taken
 * for the person's edits.
 */
#include "window/keeper_order_list.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "app/keeper_setup.h"
#include "core/error.h"
#include "results/keeper_rules.h"

namespace duovex {

namespace {

// The rules a person may place: every rule but the fixed first and last ones.
std::vector<KeeperRule> PlaceableRules() {
  std::vector<KeeperRule> rules = DefaultKeeperRules();
  std::erase(rules, KeeperRule::kProtected);
  return rules;
}

QString NameOf(KeeperRule rule) {
  const std::string_view name = KeeperRuleName(rule);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

KeeperOrderList::KeeperOrderList(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("KeeperRulesList"));
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  row->addWidget(list_, 1);
  auto* buttons = new QVBoxLayout;
  up_ = new QPushButton(QStringLiteral("Up"), this);
  up_->setObjectName(QStringLiteral("KeeperRuleUp"));
  down_ = new QPushButton(QStringLiteral("Down"), this);
  down_->setObjectName(QStringLiteral("KeeperRuleDown"));
  buttons->addWidget(up_);
  buttons->addWidget(down_);
  buttons->addStretch(1);
  row->addLayout(buttons);

  connect(up_, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(list_, &QListWidget::itemChanged, this, [this] { ListChanged(); });
  // A drag moves the row inside the model without an itemChanged.
  connect(list_->model(), &QAbstractItemModel::rowsMoved, this, [this] { ListChanged(); });
  // The list is filled before its height is set, because sizeHintForRow(0) needs a row to measure.
  // The cap leaves room for one row more than the list holds.
  SetText({});
  list_->setMaximumHeight(list_->sizeHintForRow(0) * (list_->count() + 1) +
                          2 * list_->frameWidth());
}

void KeeperOrderList::SetText(const QString& text) {
  std::vector<KeeperRule> ticked;
  try {
    ticked = ParseKeeperRules(text.toStdString());
  } catch (const Error&) {
    ticked = DefaultKeeperRules();  // shown as the default; the stored text stays as it is
  }
  std::erase(ticked, KeeperRule::kProtected);
  std::erase(ticked, KeeperRule::kNameOrder);
  std::vector<KeeperRule> shown;
  // A rule named twice keeps its first place only.
  for (KeeperRule rule : ticked) {
    if (std::find(shown.begin(), shown.end(), rule) == shown.end()) shown.push_back(rule);
  }
  // Taken before the left-out rules are appended: rows below this index are ticked, the rest are
  // not. With two rules named, rows 0 and 1 are ticked.
  const std::size_t ticked_count = shown.size();
  for (KeeperRule rule : PlaceableRules()) {
    if (std::find(shown.begin(), shown.end(), rule) == shown.end()) shown.push_back(rule);
  }
  filling_ = true;
  list_->clear();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    auto* item = new QListWidgetItem(NameOf(shown[i]), list_);
    // Without Qt::ItemIsDropEnabled a dragged row lands between rows, not on top of one.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsDragEnabled);
    item->setCheckState(i < ticked_count ? Qt::Checked : Qt::Unchecked);
  }
  filling_ = false;
  text_ = text;
  UpdateButtons();
}

void KeeperOrderList::MoveCurrent(int step) {
  const int from = list_->currentRow();
  const int to = from + step;
  // No current row gives from = -1, which a step of 1 would turn into the valid row 0, so from is
  // tested as well as to.
  if (from < 0 || to < 0 || to >= list_->count()) return;
  filling_ = true;
  QListWidgetItem* item = list_->takeItem(from);
  list_->insertItem(to, item);
  filling_ = false;
  // Taking the item out shifts the current row, so it is set back to the moved one; repeated
  // clicks then carry the same rule along.
  list_->setCurrentRow(to);
  ListChanged();
}

void KeeperOrderList::ListChanged() {
  if (filling_) return;
  QStringList names;
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->checkState() == Qt::Checked) names << list_->item(i)->text();
  }
  // Protected decides first whatever the text says; naming it keeps a list with every rule
  // unticked from reading as empty text, which is the default order.
  names.prepend(NameOf(KeeperRule::kProtected));
  // The row labels are the rule names themselves, so the joined text can be parsed again by
  // SetText.
  text_ = names.join(QLatin1Char(' '));
  UpdateButtons();
  emit TextChanged(text_);
}

void KeeperOrderList::UpdateButtons() {
  const int row = list_->currentRow();
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row + 1 < list_->count());
}

}  // namespace duovex
