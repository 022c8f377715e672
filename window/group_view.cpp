#include "window/group_view.h"

#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QStyle>
#include <algorithm>
#include <map>
#include <string>

#include "app/application.h"
#include "core/path_parts.h"
#include "removal/protected_folders.h"
#include "results/better_file.h"
#include "results/file_size_text.h"
#include "results/folder_kind.h"
#include "results/listed_verdicts.h"
#include "results/result_groups.h"

namespace duovex {
namespace {

constexpr int kGroupRole = Qt::UserRole;      // the group's index, on every row
constexpr int kFileRole = Qt::UserRole + 1;   // the file's index, on file rows
constexpr int kBestRole = Qt::UserRole + 2;   // the group's best file, on group rows
constexpr int kShapeRole = Qt::UserRole + 3;  // the group's files and pair count, on group rows

QString FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? QString() : QString::fromStdString(path.substr(0, slash));
}

}  // namespace

GroupView::GroupView(Application& app, QWidget* parent) : QTreeWidget(parent), app_(app) {
  setObjectName(QStringLiteral("GroupTree"));
  setColumnCount(kColumns);
  setHeaderLabels({QStringLiteral("File"), QStringLiteral("Verdict"), QStringLiteral("Size"),
                   QStringLiteral("Resolution"), QStringLiteral("Rating"), QStringLiteral("Marks"),
                   QStringLiteral("Folder")});
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformRowHeights(true);
  setRootIsDecorated(true);
  setTextElideMode(Qt::ElideMiddle);
  header()->setStretchLastSection(true);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  setIndentation(12);
  setColumnWidth(kName, kNameWidth);
  setColumnWidth(kSize, 66);
  setColumnWidth(kResolution, 66);
  setColumnWidth(kRating, 76);
  setColumnWidth(kVerdict, 92);
  setColumnWidth(kMarks, 130);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { OnCurrentChanged(current); });
}

void GroupView::Rebuild() {
  // The selection is kept by the best file of each group: group numbers shift as groups go.
  QSet<int> selected_best;
  for (const QTreeWidgetItem* item : selectedItems()) {
    const QTreeWidgetItem* group = item->parent() ? item->parent() : item;
    selected_best.insert(group->data(0, kBestRole).toInt());
  }
  const QSignalBlocker blocker(this);

  const WorkingSets& sets = app_.sets;
  const ProtectedFolders guard(app_.protected_folders.entries());
  const std::vector<ResultGroup> groups = FoldIntoGroups(sets, kFolding);
  // The groups a change left as they were keep their items (a Delete changes one or two
  // groups of thousands): only their numbers are written anew. An item is known by its
  // group's files, in order, and its count of pairs.
  QHash<QString, QTreeWidgetItem*> unchanged;
  QList<QTreeWidgetItem*> old_items = invisibleRootItem()->takeChildren();
  for (QTreeWidgetItem* item : old_items)
    unchanged.insert(item->data(0, kShapeRole).toString(), item);
  QList<QTreeWidgetItem*> items;
  QList<QTreeWidgetItem*> built;
  items.reserve(static_cast<qsizetype>(groups.size()));
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const ResultGroup& group = groups[g];
    const QString shape = ShapeOf(group);
    if (QTreeWidgetItem* kept = unchanged.take(shape)) {
      Renumber(kept, static_cast<int>(g));
      items.append(kept);
      continue;
    }
    QTreeWidgetItem* top = BuildGroup(group, static_cast<int>(g), sets, guard);
    top->setData(0, kShapeRole, shape);
    items.append(top);
    built.append(top);
  }
  qDeleteAll(unchanged);
  addTopLevelItems(items);
  expandAll();
  FitNameColumn(built, built.size() == items.size());
  for (QTreeWidgetItem* item : items) {
    item->setFirstColumnSpanned(true);
    if (selected_best.contains(item->data(0, kBestRole).toInt())) item->setSelected(true);
  }
}

void GroupView::Invalidate() { clear(); }

QString GroupView::ShapeOf(const ResultGroup& group) {
  QString shape = QString::number(group.rows.size());
  for (std::int32_t file : group.files) shape += QLatin1Char(' ') + QString::number(file);
  return shape;
}

// The title's number and every row's group index follow the group's new place.
void GroupView::Renumber(QTreeWidgetItem* top, int g) {
  if (top->data(0, kGroupRole).toInt() == g) return;
  const QString title = top->text(kName);
  top->setText(kName, QStringLiteral("Group %1").arg(g + 1) + title.mid(title.indexOf(u':')));
  top->setData(0, kGroupRole, g);
  for (int i = 0; i < top->childCount(); ++i) top->child(i)->setData(0, kGroupRole, g);
}

QTreeWidgetItem* GroupView::BuildGroup(const ResultGroup& group, int g, const WorkingSets& sets,
                                       const ProtectedFolders& guard) const {
  auto* top = new QTreeWidgetItem;
  // The spread tells a set of copies from files only chained to one another: beyond the
  // Difference setting, some file of the group is not similar to its best file.
  const std::int64_t spread = GroupSpread(group, sets);
  const bool chained = spread > app_.settings.Difference;
  if (group.rows.empty()) {
    // Left out of a chained group: paired only with files that went to other groups.
    top->setText(kName, QStringLiteral("Group %1: 1 file, paired only with files of other "
                                       "groups (kept)")
                            .arg(g + 1));
  } else {
    top->setText(kName,
                 QStringLiteral("Group %1: %2 files, %3 %4, spread %5%6")
                     .arg(g + 1)
                     .arg(group.files.size())
                     .arg(group.rows.size())
                     .arg(group.rows.size() == 1 ? QStringLiteral("pair") : QStringLiteral("pairs"))
                     .arg(spread)
                     .arg(chained ? QStringLiteral(", chained") : QString()));
  }
  top->setData(0, kGroupRole, g);
  top->setData(0, kBestRole, group.files.front());
  QFont bold = top->font(kName);
  bold.setBold(true);
  top->setFont(kName, bold);
  bool any_protected = false;
  // Each file's verdict against the group's best one, from the row that pairs them.
  std::map<std::int32_t, std::string> verdict_with_best;
  for (const int row : group.rows) {
    const PairEntry* pair = sets.PairAt(row);
    if (pair == nullptr ||
        (pair->first != group.files.front() && pair->second != group.files.front()))
      continue;
    const std::int32_t other = pair->first == group.files.front() ? pair->second : pair->first;
    if (const auto verdict = VerdictOfRow(sets, app_.settings, row)) {
      verdict_with_best.emplace(other, VerdictTag(*verdict));
    }
  }
  for (std::size_t i = 0; i < group.files.size(); ++i) {
    const std::int32_t file = group.files[i];
    const WorkingFile& working = sets.files[static_cast<std::size_t>(file)];
    const CompactRecord& record = *sets.fingerprints[static_cast<std::size_t>(file)];
    const bool guarded = !guard.empty() && guard.Covers(working.path);
    any_protected = any_protected || guarded;
    auto* child = new QTreeWidgetItem(top);
    child->setText(kName, QString::fromStdString(std::string(FileNameOf(working.path))));
    child->setText(kFolder, FolderOf(working.path));
    child->setText(kSize,
                   QString::fromStdString(FormatFileSize(record.FileSize)).section(' ', 0, 1));
    child->setText(kResolution, QStringLiteral("%1x%2").arg(record.Width).arg(record.Height));
    child->setText(kRating, QString::fromStdString(RatingText(working.Rating())));
    child->setToolTip(kRating, QString::number(double(working.Rating()), 'g', 7));
    QStringList marks;
    if (i == 0) marks << QStringLiteral("best");
    if (guarded) marks << QStringLiteral("kept");
    const std::string kind = FolderKindText(FolderKindOf(working, guarded));
    if (!kind.empty()) marks << QString::fromStdString(kind);
    child->setText(kMarks, marks.join(QStringLiteral(", ")));
    if (const auto verdict = verdict_with_best.find(file); verdict != verdict_with_best.end()) {
      child->setText(kVerdict, QString::fromStdString(verdict->second));
    }
    child->setToolTip(kName, QString::fromStdString(working.path));
    child->setToolTip(kFolder, FolderOf(working.path));
    child->setToolTip(kSize, QString::fromStdString(FormatFileSize(record.FileSize)));
    child->setData(0, kGroupRole, g);
    child->setData(0, kFileRole, file);
    if (i == 0) {
      QFont font = child->font(kName);
      font.setBold(true);
      child->setFont(kName, font);
    }
  }
  QStringList tips;
  tips << QStringLiteral(
      "Spread: the largest difference between the best file and another "
      "file of the group, on the scale of Maximum Difference.");
  if (chained) {
    tips << QStringLiteral(
        "Chained: some files are similar to the best file only through "
        "others; look before keeping only the best.");
  }
  // With a protected file the group keeps its protected files rather than its best one.
  if (any_protected) {
    tips << QStringLiteral(
        "Keep best keeps the files in protected folders of this group, "
        "whatever their rating.");
  }
  top->setToolTip(kName, tips.join(QLatin1Char('\n')));
  return top;
}

// The names column widens to the longest file name (in bold, as the best file is drawn), so a
// name is cut only when it is very long (the view scrolls sideways for the columns beyond); it
// never narrows below its starting width. The view may be hidden while it is rebuilt, so its
// own width cannot bound the column.
void GroupView::FitNameColumn(const QList<QTreeWidgetItem*>& groups, bool all) {
  int widest = 0;
  for (const QTreeWidgetItem* group : groups) {
    for (int i = 0; i < group->childCount(); ++i) {
      const QTreeWidgetItem* child = group->child(i);
      const QFontMetrics metrics(child->font(kName));
      widest = std::max(widest, metrics.horizontalAdvance(child->text(kName)));
    }
  }
  // The indentation of a child, the item's margins on both sides and a little air.
  const int wanted =
      widest + 2 * indentation() + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
  // Groups kept from before were fitted then: only widen for the ones built now.
  const int least = all ? kNameWidth : std::max(kNameWidth, columnWidth(kName));
  setColumnWidth(kName, std::clamp(wanted, least, std::max(least, kNameWidestWidth)));
}

std::vector<int> GroupView::SelectedGroups() const {
  std::vector<int> groups;
  for (const QTreeWidgetItem* item : selectedItems()) {
    groups.push_back(item->data(0, kGroupRole).toInt());
  }
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

void GroupView::OnCurrentChanged(QTreeWidgetItem* current) {
  if (!current) return;
  const int group_index = current->data(0, kGroupRole).toInt();
  const std::vector<ResultGroup> groups = FoldIntoGroups(app_.sets, kFolding);
  if (group_index < 0 || static_cast<std::size_t>(group_index) >= groups.size()) return;
  const ResultGroup& group = groups[static_cast<std::size_t>(group_index)];
  const auto holds = [&](int candidate, std::int32_t file) {
    const PairEntry* pair = app_.sets.PairAt(candidate);
    return pair != nullptr && (pair->first == file || pair->second == file);
  };
  if (group.rows.empty()) {
    // A file left out of a chained group: the first row that holds it, in another group.
    const std::int32_t file = group.files.front();
    for (int candidate = 0; candidate < app_.sets.rows.Count(); ++candidate) {
      if (holds(candidate, file)) {
        emit RowRequested(candidate);
        return;
      }
    }
    return;
  }
  int row = group.rows.front();
  if (current->parent()) {
    const std::int32_t file = current->data(0, kFileRole).toInt();
    for (int candidate : group.rows) {
      if (holds(candidate, file)) {
        row = candidate;
        break;
      }
    }
  }
  emit RowRequested(row);
}

}  // namespace duovex
