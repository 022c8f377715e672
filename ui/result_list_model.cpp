/*
 * Answers the view's queries from the engine's rows, within a count that, once constructed, moves
 * only between Qt's begin and end calls in Follow.
 */
#include "ui/result_list_model.h"

#include "core/result_rows.h"
#include "ui/qt_text.h"

namespace duovex {

ResultListModel::ResultListModel(const ResultRows& rows, QObject* parent)
    : QAbstractListModel(parent), rows_(rows), shown_(rows.Count()) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  // Between an engine removal and its Follow call, shown_ exceeds the engine's count, so both
  // bounds are checked before the text is indexed.
  if (!index.isValid() || row < 0 || row >= shown_ || row >= rows_.Count()) return {};
  switch (role) {
    case Qt::DisplayRole: return ToQt(rows_.Texts()[static_cast<std::size_t>(row)]);
    case kPairRole: return row;
    default: break;
  }
  const auto source = roles_.find(role);
  return source == roles_.end() ? QVariant() : source->second(row);
}

void ResultListModel::Follow(RowsChange change, int row) {
  switch (change) {
    case RowsChange::kReset:
    case RowsChange::kCompacted:
      beginResetModel();
      shown_ = rows_.Count();
      endResetModel();
      break;
    case RowsChange::kRemoved:
      if (row < 0 || row >= shown_) return;
      beginRemoveRows({}, row, row);
      --shown_;
      endRemoveRows();
      break;
    case RowsChange::kAppended:
      if (row < 0 || row > shown_ || rows_.Count() <= shown_) return;
      // One call announces the whole backlog: with 3 rows shown and 5 in the engine, rows 3 to 4
      // are inserted, and a repeated call returns above.
      beginInsertRows({}, shown_, rows_.Count() - 1);
      shown_ = rows_.Count();
      endInsertRows();
      break;
    case RowsChange::kSelected: break;
  }
}

}  // namespace duovex
