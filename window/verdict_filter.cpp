/*
 * Supplies the verdict tags of the result rows and the widget that chooses which verdicts are
 * listed. A toggled check writes its entry of choice_ and runs Apply, which hands choice_ and
 * hold_ to ApplyVerdictChoice and then rebuilds both texts through Refresh. hold_ lives from one
 * choice to the next and is emptied by NewList, while applying_ keeps Apply and NewList from
 * running inside an Apply already under way.
 */
#include "window/verdict_filter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "app/application.h"
#include "results/listed_verdicts.h"
#include "ui/list_box.h"
#include "ui/named_label.h"
#include "ui/result_list_model.h"
#include "ui/verdict_delegate.h"

namespace duovex {
namespace {

// Both arrays are indexed by the numeric value of VerdictKind, as are checks_ and the tones, so
// their entries must keep the order of that enum.
constexpr const char* kCheckNames[kVerdictKinds] = {"ShowIdentical",    "ShowSamePicture",
                                                    "ShowTransformed",  "ShowSimilar",
                                                    "ShowSameSizeOnly", "ShowSameShot"};
constexpr const char* kCheckTexts[kVerdictKinds] = {
    "identical files", "same pictures",  "transformed copies",
    "similar",         "same size only", "same shots (RAW + JPEG)"};

// A small square of the verdict's colour, as its tag in the list has.
QIcon ToneIcon(int tone) {
  QPixmap swatch(12, 12);
  swatch.fill(VerdictDelegate::ToneColour(tone));
  return QIcon(swatch);
}

}  // namespace

// The role callbacks keep a reference to `verdicts`, which must therefore outlive their use by the
// model. They look the row up at each call, so no tag text is stored here. The first two extra
// roles of the model are taken by this function.
void ShowVerdictTags(ListBox& list, ResultListModel& model, const ListedVerdicts& verdicts,
                     std::function<QString(int row)> note) {
  constexpr int kTagRole = ResultListModel::kFirstExtraRole;
  constexpr int kToneRole = ResultListModel::kFirstExtraRole + 1;
  model.SetRole(kTagRole, [&verdicts](int row) -> QVariant {
    const PairVerdict* verdict = verdicts.At(row);
    return verdict ? QString::fromStdString(VerdictTag(*verdict)) : QString();
  });
  model.SetRole(kToneRole, [&verdicts](int row) -> QVariant {
    const PairVerdict* verdict = verdicts.At(row);
    // Tone 0 is also the first kind's colour, so a row without a verdict is told apart by its
    // empty tag text, not by its tone.
    return verdict ? static_cast<int>(verdict->kind) : 0;
  });
  // setItemDelegate does not take ownership; the list as parent is what deletes the delegate.
  list.setItemDelegate(new VerdictDelegate(std::move(note), kTagRole, kToneRole, &list));
}

VerdictFilter::VerdictFilter(Application& app, const ListedVerdicts& verdicts, QWidget* parent)
    : QWidget(parent), app_(app), verdicts_(verdicts) {
  setObjectName(QStringLiteral("VerdictFilter"));
  counts_ = NamedLabel(QStringLiteral("VerdictCounts"), QString(), this);
  counts_->setTextFormat(Qt::PlainText);
  counts_->setMinimumWidth(1);
  // With the width hint ignored and a minimum of 1, a long counts text is cut off instead of
  // forcing the window wider. Refresh puts the full text in the tooltip for that case.
  counts_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("VerdictChoice"));
  button_->setPopupMode(QToolButton::InstantPopup);
  button_->setToolTip(QStringLiteral(
      "The verdicts whose pairs the list shows; Auto Delete, Keep best and the groups work on "
      "the pairs shown"));
  auto* menu = new QMenu(button_);
  menu->setObjectName(QStringLiteral("VerdictChoiceMenu"));
  for (std::size_t k = 0; k < kVerdictKinds; ++k) {
    QAction* check =
        menu->addAction(ToneIcon(static_cast<int>(k)), QString::fromLatin1(kCheckTexts[k]));
    check->setObjectName(QString::fromLatin1(kCheckNames[k]));
    check->setCheckable(true);
    // Ticked before the connection is made, so that building the menu does not run Apply.
    check->setChecked(true);
    connect(check, &QAction::toggled, this, [this, k](bool on) {
      choice_[k] = on;
      Apply();
    });
    checks_[k] = check;
  }
  button_->setMenu(menu);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(counts_, 1);
  layout->addWidget(button_);
  Refresh();
}

void VerdictFilter::Choose(VerdictKind kind, bool shown) {
  // Goes through the check so that toggled does the work; setting the state it already has emits
  // nothing and applies nothing.
  checks_[static_cast<std::size_t>(kind)]->setChecked(shown);
}

void VerdictFilter::NewList() {
  // Clearing hold_ during Apply would lose the record of the pairs being held out. With every
  // verdict chosen there is nothing to hold out, so Apply is skipped and the texts stay as they
  // are until Refresh is called.
  if (applying_) return;
  hold_.Clear();
  if (choice_ != kEveryVerdict) Apply();
}

void VerdictFilter::Apply() {
  if (applying_) return;
  applying_ = true;
  ApplyVerdictChoice(app_.observer, app_.sets, app_.settings, choice_, hold_);
  applying_ = false;
  Refresh();
}

void VerdictFilter::Refresh() {
  const VerdictCounts& counts = verdicts_.counts();
  std::int64_t listed = 0;
  for (const std::int64_t count : counts) listed += count;
  QString text = listed > 0 ? QString::fromStdString(VerdictCountsText(counts)) : QString();
  if (!hold_.Empty()) {
    text += QStringLiteral("; %1 more of other verdicts not shown").arg(hold_.held.size());
  }
  counts_->setText(text);
  counts_->setToolTip(text);
  // With two of the six checks cleared the button reads "Show: 4 of 6 verdicts".
  int chosen = 0;
  for (const bool on : choice_) chosen += on ? 1 : 0;
  button_->setText(chosen == static_cast<int>(kVerdictKinds)
                       ? QStringLiteral("Show: all verdicts")
                       : QStringLiteral("Show: %1 of %2 verdicts").arg(chosen).arg(kVerdictKinds));
}

}  // namespace duovex
