#include "window/compare_window.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "app/application.h"
#include "decisions/decision.h"
#include "removal/protected_folders.h"
#include "results/better_file.h"
#include "results/file_size_text.h"
#include "results/folder_kind.h"
#include "results/pair_facts.h"
#include "ui/elided_label.h"
#include "ui/named_label.h"
#include "ui/zoom_view.h"
#include "window/keeper_rule_note.h"
#include "window/review_keys.h"

namespace duovex {

CompareWindow::CompareWindow(Application& app, Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("CompareWindow"));
  setWindowTitle(QStringLiteral("Compare - Duovex"));
  // The keyboard is always on one of the controls below, never on the window itself, so Tab
  // goes round them without a stop that shows nothing.
  setFocusPolicy(Qt::NoFocus);
  resize(1000, 680);
  auto* keys = new ReviewKeys(
      KeyPlace::kCompareWindow, [this](ReviewAction action) { return Act(int(action)); }, this);
  keys->Watch(*this);

  auto* columns = new QHBoxLayout;
  for (int side = 1; side <= 2; ++side) {
    Side& s = sides_[side - 1];
    s.frame = new QFrame(this);
    s.frame->setObjectName(QStringLiteral("CompareFrame%1").arg(side));
    s.frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    s.frame->setLineWidth(2);
    s.view = new ZoomView(s.frame);
    s.view->setObjectName(QStringLiteral("CompareView%1").arg(side));
    // Tab or a click gives a picture the keyboard: its side is the one Delete removes.
    s.view->setFocusPolicy(Qt::StrongFocus);
    auto* framed = new QVBoxLayout(s.frame);
    framed->setContentsMargins(2, 2, 2, 2);
    framed->addWidget(s.view);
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
    // Both buttons as wide as the longer caption, so the caption that follows the keyboard
    // never makes one side's facts narrower than the other's.
    s.remove->setText(QStringLiteral("Delete (Shift+Del)"));
    s.remove->setMinimumWidth(s.remove->sizeHint().width());
    s.remove->setToolTip(side == 1 ? QStringLiteral("Delete the best (left) file")
                                   : QStringLiteral("Delete the second (right) file"));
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
    column->addWidget(s.frame, 1);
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
                                "Drag: pan both. 0: fit. Delete: delete the framed file, "
                                "Shift+Delete: the other; Tab: frame the other side. "
                                "Escape: close. F1: all keys."),
                 this);
  // The help may wrap rather than widen the window, which keeps both views the same width.
  help->setWordWrap(true);
  help->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(position_);
  bottom->addWidget(help, 1);

  better_file_ = NamedLabel(QStringLiteral("CompareBetterFile"), QString(), this);
  better_file_->setTextFormat(Qt::PlainText);
  better_file_->setAlignment(Qt::AlignHCenter);
  better_file_->setMinimumWidth(1);
  better_file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addWidget(better_file_);
  layout->addLayout(bottom);

  // Tab goes picture, its Delete, the other picture, its Delete; the keys of the table work
  // wherever the keyboard is in the window.
  setTabOrder(sides_[0].view, sides_[0].remove);
  setTabOrder(sides_[0].remove, sides_[1].view);
  setTabOrder(sides_[1].view, sides_[1].remove);
  for (const Side& s : sides_) {
    keys->Watch(*s.view);
    keys->Watch(*s.remove);
  }
  // The window opens with the right picture framed: Delete removes the second file, as in the
  // list.
  sides_[1].view->setFocus(Qt::OtherFocusReason);
  connect(qApp, &QApplication::focusChanged, this, [this] { ShowFocusedSide(); });
  ShowFocusedSide();
}

int CompareWindow::FocusedSide() const {
  const QWidget* focus = focusWidget();
  if (focus == sides_[0].view || focus == sides_[0].remove) return 1;
  return 2;
}

// The side Delete removes is framed (the other frame takes the window's own colour), and each
// button names the key that presses it.
void CompareWindow::ShowFocusedSide() {
  const int focused = FocusedSide();
  for (int side = 1; side <= 2; ++side) {
    sides_[side - 1].remove->setText(side == focused ? QStringLiteral("Delete (Del)")
                                                     : QStringLiteral("Delete (Shift+Del)"));
    QFrame* frame = sides_[side - 1].frame;
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, side == focused ? palette.color(QPalette::Highlight)
                                                           : palette.color(QPalette::Window));
    frame->setPalette(palette);
  }
}

void CompareWindow::ShowSelected() {
  const int row = app_.sets.rows.Selected();
  const std::optional<PairFacts> facts = FactsOfRow(app_.sets, row);
  position_->setText(row >= 0
                         ? QStringLiteral("Pair %1 of %2").arg(row + 1).arg(app_.sets.rows.Count())
                         : QString());
  const ProtectedFolders guard(app_.protected_folders.entries());
  const std::string best_rule =
      facts ? BetterFileRuleOfRow(app_.sets, app_.settings, row).value_or("") : std::string();
  better_file_->setText(WithKeeperRuleNote(
      best_rule.empty() ? QString()
                        : QStringLiteral("Best File (left): ") + QString::fromStdString(best_rule),
      facts ? KeeperRuleNote(app_, row, QStringLiteral("left"), QStringLiteral("right"))
            : QString()));
  for (int side = 0; side < 2; ++side) {
    Side& s = sides_[side];
    s.remove->setEnabled(facts.has_value() &&
                         (!actions_.can_remove || actions_.can_remove(side + 1)));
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
    const CompactRecord& record = *app_.sets.fingerprints[static_cast<std::size_t>(file)];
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

// With nothing selected (-1) the step counts from row 0, so Step(1) goes to row 1 and Step(-1) to
// row 0. At either end the clamp gives the current row back, and the early return spares a second
// decoding: with 5 rows, Step(1) from row 4 stays at 4.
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
  if (app_.sets.rows.Selected() < 0 || !sides_[side - 1].remove->isEnabled()) return;
  // Off a button, onto the picture of its side: a second Space must not remove the next pair's
  // file. (Asked before the removal, which disables the buttons for a moment.) A key's removal
  // from a picture leaves the keyboard there.
  const QWidget* focus = focusWidget();
  const bool from_button = focus == sides_[0].remove || focus == sides_[1].remove;
  const int focused = FocusedSide();
  actions_.remove(side);
  ShowSelected();
  if (from_button) sides_[focused - 1].view->setFocus(Qt::OtherFocusReason);
}

// Escape belongs to this window while it is active, not to a shortcut of the main window.
bool CompareWindow::event(QEvent* event) {
  // Qt asks with ShortcutOverride before it triggers a shortcut. Accepting it makes the key arrive
  // as an ordinary key press, and keyPressEvent then closes the window.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

bool CompareWindow::Act(int action) {
  ZoomView& first = *sides_[0].view;
  const QPointF middle(first.width() / 2.0, first.height() / 2.0);
  switch (static_cast<ReviewAction>(action)) {
    case ReviewAction::kPreviousPair: Step(-1); return true;
    case ReviewAction::kNextPair: Step(1); return true;
    case ReviewAction::kZoomIn: first.ZoomBy(1.25, middle); return true;
    case ReviewAction::kZoomOut: first.ZoomBy(1 / 1.25, middle); return true;
    case ReviewAction::kFit:
      first.SetState({});
      sides_[1].view->SetState({});
      return true;
    case ReviewAction::kClose: close(); return true;
    case ReviewAction::kRemoveFocused: Remove(FocusedSide()); return true;
    case ReviewAction::kRemoveOther: Remove(3 - FocusedSide()); return true;
    case ReviewAction::kUndo:
      if (!actions_.undo) return false;
      actions_.undo();
      ShowSelected();
      return true;
    case ReviewAction::kNotDuplicate:
    case ReviewAction::kKeepAll: {
      if (!actions_.decide || app_.sets.rows.Selected() < 0) return false;
      // The keyboard stays on the pictures (the framed side), so the next key acts on the
      // pair shown next.
      const int focused = FocusedSide();
      actions_.decide(static_cast<ReviewAction>(action) == ReviewAction::kNotDuplicate
                          ? DecisionKind::kNotDuplicate
                          : DecisionKind::kKeepAll);
      ShowSelected();
      sides_[focused - 1].view->setFocus(Qt::OtherFocusReason);
      return true;
    }
    case ReviewAction::kShowShortcuts:
      if (!actions_.show_shortcuts) return false;
      actions_.show_shortcuts();
      return true;
    default: return false;
  }
}

}  // namespace duovex
