#pragma once
// The result list as a Qt item model over the engine's rows (WorkingSets::rows): the view asks
// for the rows it draws, nothing is copied, and the engine's changes arrive as the model's
// notifications. Row k is pair k; its text is the engine's, unchanged. Further facts of a row
// (a mark, a note) are roles served from the engine on demand, so a later column or mark is one
// more role and a delegate that draws it.

#include <QAbstractListModel>
#include <functional>
#include <map>

#include "core/run_observer.h"

namespace duovex {

class ResultRows;

class ResultListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The row's index into the pair list (the same number as the row).
  static constexpr int kPairRole = Qt::UserRole;
  // The first role free for facts added with SetRole.
  static constexpr int kFirstExtraRole = Qt::UserRole + 1;

  explicit ResultListModel(const ResultRows& rows, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  using RoleSource = std::function<QVariant(int row)>;
  // Serves `role` from `source` (Qt::ToolTipRole, or kFirstExtraRole and above).
  void SetRole(int role, RoleSource source) { roles_[role] = std::move(source); }

  // The engine changed its rows as `change` says (the rows are already changed): the views
  // are told. A selection is the view's own business and changes nothing here.
  void Follow(RowsChange change, int row);

 private:
  const ResultRows& rows_;
  // The count the views were last told; the engine's rows may be ahead of it while a change
  // is being announced.
  int shown_ = 0;
  std::map<int, RoleSource> roles_;
};

}  // namespace duovex
