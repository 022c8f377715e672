#include "window/compare_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "app/application.h"
#include "removal/protected_folders.h"
#include "results/better_file.h"
#include "results/file_size_text.h"
#include "results/folder_kind.h"
#include "results/pair_facts.h"
#include "ui/elided_label.h"
#include "ui/named_label.h"
#include "ui/zoom_view.h"

namespace duovex {

CompareWindow::CompareWindow(Application& app, Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("CompareWindow"));
  setWindowTitle(QStringLiteral("Compare - Duovex"));
  setFocusPolicy(Qt::StrongFocus);
  resize(1000, 680);

  auto* columns = new QHBoxLayout;
  for (int side = 1; side <= 2; ++side) {
    Side& s = sides_[side - 1];
    s.view = new ZoomView(this);
    s.view->setObjectName(QStringLiteral("CompareView%1").arg(side));
    s.path = NamedElidedLabel(QStringLiteral("ComparePath%1").arg(side), this);
    s.path->setMinimumWidth(1);
    s.path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    s.size = NamedLabel(QStringLiteral("CompareSize%1").arg(side), QString(), this);
    s.resolution = NamedLabel(QStringLiteral("CompareResolution%1").arg(side), QString(), this);
    s.rating = NamedLabel(QStringLiteral("CompareRating%1").arg(side), QString(), this);
    s.kind = NamedLabel(QStringLiteral("CompareKind%1").arg(side), QString(), this);
    // Texts of different lengths must not make one side wider than the other.
    for (QLabel* label : {s.size, s.resolution, s.rating, s.kind}) {
      label->setMinimumWidth(1);
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    s.remove = new QPushButton(QStringLiteral("Delete"), this);
    s.remove->setObjectName(QStringLiteral("CompareDelete%1").arg(side));
    s.remove->setFocusPolicy(Qt::NoFocus);  // the arrow keys stay with the pairs
    connect(s.remove, &QPushButton::clicked, this, [this, side] { Remove(side); });

    auto* facts = new QGridLayout;
    facts->addWidget(s.path, 0, 0, 1, 2);
    facts->addWidget(s.size, 1, 0);
    facts->addWidget(s.resolution, 1, 1);
    facts->addWidget(s.rating, 2, 0);
    facts->addWidget(s.kind, 2, 1);
    facts->addWidget(s.remove, 0, 2, 3, 1, Qt::AlignVCenter);
    // The labels take no width of their own (Ignored), so the columns share it here.
    facts->setColumnStretch(0, 1);
    facts->setColumnStretch(1, 1);
    auto* column = new QVBoxLayout;
    column->addWidget(s.view, 1);
    column->addLayout(facts);
    columns->addLayout(column, 1);
  }
  // Either view's zoom and pan is the other's.
  for (int side = 0; side < 2; ++side) {
    ZoomView* other = sides_[1 - side].view;
    connect(sides_[side].view, &ZoomView::StateChanged, other, &ZoomView::SetState);
  }

  position_ = NamedLabel(QStringLiteral("ComparePosition"), QString(), this);
  auto* help =
      NamedLabel(QStringLiteral("CompareHelp"),
                 QStringLiteral("Arrow keys: previous or next pair. Wheel or + and -: zoom both. "
                                "Drag: pan both. 0: fit. Delete: delete the right file, "
                                "Shift+Delete: the left. Escape: close."),
                 this);
  // The help may wrap rather than widen the window, which keeps both views the same width.
  help->setWordWrap(true);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(position_);
  bottom->addStretch(1);
  bottom->addWidget(help);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(bottom);
}

void CompareWindow::ShowSelected() {
  const int row = app_.sets.rows.Selected();
  const std::optional<PairFacts> facts = FactsOfRow(app_.sets, row);
  position_->setText(row >= 0
                         ? QStringLiteral("Pair %1 of %2").arg(row + 1).arg(app_.sets.rows.Count())
                         : QString());
  const ProtectedFolders guard(app_.protected_folders.entries());
  for (int side = 0; side < 2; ++side) {
    Side& s = sides_[side];
    s.remove->setEnabled(facts.has_value());
    if (!facts) {
      s.view->SetPicture({}, false);
      for (QLabel* label : {static_cast<QLabel*>(s.path), s.size, s.resolution, s.rating, s.kind}) {
        label->clear();
      }
      s.path->setToolTip({});
      continue;
    }
    const PairEntry pair = app_.sets.pairs[static_cast<std::size_t>(row)];
    const std::int32_t file = side == 0 ? pair.first : pair.second;
    const std::string& path = app_.sets.files[static_cast<std::size_t>(file)].path;
    const FingerprintRecord& record = *app_.sets.fingerprints[static_cast<std::size_t>(file)];
    s.view->SetPicture(path, app_.settings.ExtraFormats);
    s.path->setText(QString::fromStdString(path));
    s.path->setToolTip(QString::fromStdString(path));
    const QString larger = QStringLiteral(" (larger)");
    s.size->setText(QString::fromStdString(FormatFileSize(record.FileSize)) +
                    (facts->larger_file[side] ? larger : QString()));
    s.resolution->setText(QStringLiteral("%1x%2").arg(record.Width).arg(record.Height) +
                          (facts->larger_resolution[side] ? larger : QString()));
    const WorkingFile& working = app_.sets.files[static_cast<std::size_t>(file)];
    const std::string kind = FolderKindText(FolderKindOf(working, guard.Covers(path)));
    s.rating->setText(QStringLiteral("rating ") +
                      QString::fromStdString(RatingText(facts->rating[side])) +
                      (side == 0 ? QStringLiteral(" (best)") : QString()));
    // Why the first file is the Best File, in words, with the exact figure.
    const std::string rule = BetterFileRuleOfRow(app_.sets, app_.settings, row).value_or("");
    s.rating->setToolTip(QStringLiteral("Best File: %1 (rating %2)")
                             .arg(QString::fromStdString(rule),
                                  QString::number(double(facts->rating[side]), 'g', 9)));
    s.kind->setText(kind.empty() ? QString()
                                 : QStringLiteral("from a ") + QString::fromStdString(kind));
  }
  // A new pair starts fitted.
  sides_[0].view->SetState({});
  sides_[1].view->SetState({});
}

void CompareWindow::Step(int delta) {
  const int count = app_.sets.rows.Count();
  if (count == 0) return;
  const int from = std::max(app_.sets.rows.Selected(), 0);
  const int to = std::clamp(from + delta, 0, count - 1);
  if (to == app_.sets.rows.Selected()) return;
  actions_.go_to_row(to);
  ShowSelected();
}

void CompareWindow::Remove(int side) {
  if (app_.sets.rows.Selected() < 0) return;
  actions_.remove(side);
  ShowSelected();
}

// Escape belongs to this window while it is active, not to a shortcut of the main window.
bool CompareWindow::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void CompareWindow::keyPressEvent(QKeyEvent* event) {
  ZoomView& first = *sides_[0].view;
  const QPointF middle(first.width() / 2.0, first.height() / 2.0);
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp: Step(-1); break;
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown: Step(1); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: first.ZoomBy(1.25, middle); break;
    case Qt::Key_Minus: first.ZoomBy(1 / 1.25, middle); break;
    case Qt::Key_0:
      first.SetState({});
      sides_[1].view->SetState({});
      break;
    case Qt::Key_Escape: close(); break;
    // The Delete buttons take no focus (the arrow keys stay with the pairs), so the keyboard
    // reaches them here: Delete for the right file, Shift+Delete for the left, as in the list.
    case Qt::Key_Delete: {
      const int side = (event->modifiers() & Qt::ShiftModifier) != 0 ? 1 : 2;
      if (sides_[side - 1].remove->isEnabled()) Remove(side);
      break;
    }
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
}

}  // namespace duovex
