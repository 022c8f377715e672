#include "window/verdict_filter.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

#include "app/application.h"
#include "results/listed_verdicts.h"
#include "ui/named_label.h"
#include "ui/verdict_delegate.h"

namespace duovex {
namespace {

constexpr const char* kBoxNames[kVerdictKinds] = {
    "ShowIdentical", "ShowSamePicture", "ShowTransformed", "ShowSimilar", "ShowSameSizeOnly"};
constexpr const char* kBoxTexts[kVerdictKinds] = {"identical", "same picture", "transformed",
                                                  "similar", "same size only"};

}  // namespace

VerdictFilter::VerdictFilter(Application& app, const ListedVerdicts& verdicts, QWidget* parent)
    : QWidget(parent), app_(app), verdicts_(verdicts) {
  setObjectName(QStringLiteral("VerdictFilter"));
  counts_ = NamedLabel(QStringLiteral("VerdictCounts"), QString(), this);
  counts_->setTextFormat(Qt::PlainText);
  counts_->setMinimumWidth(1);
  counts_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(counts_, 1);
  auto* show = NamedLabel(QStringLiteral("VerdictShowLabel"), QStringLiteral("Show:"), this);
  layout->addWidget(show);
  for (std::size_t k = 0; k < kVerdictKinds; ++k) {
    auto* box = new QCheckBox(QString::fromLatin1(kBoxTexts[k]), this);
    box->setObjectName(QString::fromLatin1(kBoxNames[k]));
    box->setChecked(true);
    const QColor tone = VerdictDelegate::ToneColour(static_cast<int>(k));
    box->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(tone.name()));
    box->setToolTip(QStringLiteral("Show the pairs marked \"%1\"; Auto Delete, Keep best and the "
                                   "groups work on the pairs shown")
                        .arg(QString::fromLatin1(kBoxTexts[k])));
    connect(box, &QCheckBox::toggled, this, [this, k](bool on) {
      choice_[k] = on;
      Apply();
    });
    layout->addWidget(box);
    boxes_[k] = box;
  }
}

void VerdictFilter::Choose(VerdictKind kind, bool shown) {
  boxes_[static_cast<std::size_t>(kind)]->setChecked(shown);
}

void VerdictFilter::NewList() {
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
    text += QStringLiteral(" (%1 held out by the choice)").arg(hold_.held.size());
  }
  counts_->setText(text);
  counts_->setToolTip(text);
}

}  // namespace duovex
