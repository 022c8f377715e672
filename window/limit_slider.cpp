/*
 * Lets a person drag the difference limit and see the last run's pairs listed again at it, with a
 * histogram of how many candidates lie at each difference. Refresh carries app_.live_limit and the
 * Difference setting into the widgets without starting a listing. A move of the slider goes the
 * other way through Moved, which writes the setting, calls RelistAtLimit and redraws the bars.
 * relisting_ and pending_ keep listings from nesting: a move that arrives during one is kept and
 * handled when it ends.
 */
#include "window/limit_slider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <algorithm>

#include "app/application.h"
#include "app/live_limit.h"
#include "ui/named_label.h"
#include "ui/spin_edit.h"

namespace duovex {

DifferenceHistogramView::DifferenceHistogramView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DifferenceHistogram"));
  setFixedSize(84, 20);
}

// The limit itself counts as within: counts of 5, 2 and 1 with limit 1 give "Pairs per difference,
// 0 to 2: 7 within 1". Empty counts clear the tip, which also keeps size() - 1 from wrapping
// round.
void DifferenceHistogramView::SetCounts(std::vector<std::int64_t> counts, int limit) {
  counts_ = std::move(counts);
  limit_ = limit;
  QStringList tip;
  std::int64_t within = 0;
  for (std::size_t d = 0; d < counts_.size(); ++d) {
    if (static_cast<int>(d) <= limit_) within += counts_[d];
  }
  setToolTip(counts_.empty() ? QString()
                             : QStringLiteral("Pairs per difference, 0 to %1: %2 within %3")
                                   .arg(counts_.size() - 1)
                                   .arg(within)
                                   .arg(limit_));
  update();
}

// Heights on a square-root scale: the copies at 0 would flatten every other bar.
void DifferenceHistogramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  // Without counts there is no largest element to read and no bar width to divide by.
  if (counts_.empty()) return;
  const std::int64_t most = *std::max_element(counts_.begin(), counts_.end());
  if (most <= 0) return;
  const int n = static_cast<int>(counts_.size());
  const double bar = double(width()) / n;
  const double top = std::sqrt(double(most));
  const QColor in = palette().color(QPalette::Highlight);
  QColor out = palette().color(QPalette::Text);
  out.setAlphaF(0.35f);
  for (int d = 0; d < n; ++d) {
    const auto count = counts_[static_cast<std::size_t>(d)];
    if (count <= 0) continue;
    // At height 20 with a largest count of 100, a count of 25 gives 5 / 10 * 19 = 9.5, so 9
    // pixels. The floor of 1 keeps a rare difference visible beside a very common one.
    const int h = std::max(1, int(std::sqrt(double(count)) / top * (height() - 1)));
    const QRectF bar_rect(d * bar, height() - h, std::max(1.0, bar - 1), h);
    painter.fillRect(bar_rect, d <= limit_ ? in : out);
  }
}

LimitSlider::LimitSlider(Application& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("LimitSlider"));
  caption_ =
      NamedLabel(QStringLiteral("LimitCaption"), QStringLiteral("Maximum difference:"), this);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(QStringLiteral("LimitSliderBar"));
  slider_->setMinimumWidth(90);
  value_ = NamedLabel(QStringLiteral("LimitValue"), QString(), this);
  value_->setMinimumWidth(value_->fontMetrics().horizontalAdvance(QStringLiteral("000")));
  histogram_ = new DifferenceHistogramView(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(caption_);
  layout->addWidget(slider_, 1);
  layout->addWidget(value_);
  layout->addWidget(histogram_);
  connect(slider_, &QSlider::valueChanged, this, &LimitSlider::Moved);
  Refresh();
}

void LimitSlider::Refresh() {
  // While Moved is listing, the slider may already stand at a newer, waiting limit; taking the
  // setting here would pull it back.
  if (relisting_) return;
  const LiveLimit& live = app_.live_limit;
  const bool on = live.Available();
  const int limit = std::clamp(app_.settings.Difference, 0, on ? live.bound : 200);
  {
    // Without the blocker setRange and setValue could emit valueChanged, and Moved would make a
    // list nobody asked for.
    const QSignalBlocker quiet(slider_);
    slider_->setRange(0, on ? live.bound : std::max(limit, 1));
    slider_->setValue(limit);
  }
  value_->setText(QString::number(limit));
  histogram_->SetCounts(on && live.searched ? DifferenceHistogram(live.candidates, live.bound)
                                            : std::vector<std::int64_t>{},
                        limit);
  const QString why =
      on ? QStringLiteral(
               "Lists what a run with this Maximum Difference would list, without a "
               "new search (the Options page's value follows)")
      : app_.settings.TolerantMatching
          ? QStringLiteral(
                "Not with tolerant matching: its pairs come from a second "
                "search; change Maximum Difference on the Options page and run "
                "again")
          : QStringLiteral(
                "Only for the list of a run of this program (not a loaded "
                "results file); change Maximum Difference on the Options page "
                "and run again");
  for (QWidget* part : {static_cast<QWidget*>(caption_), static_cast<QWidget*>(slider_),
                        static_cast<QWidget*>(value_)}) {
    part->setToolTip(why);
  }
  slider_->setEnabled(on);
}

// Goes through the slider, so the limit is held to its range and Moved runs only if the value
// changes.
void LimitSlider::SetLimit(int limit) { slider_->setValue(limit); }

void LimitSlider::Moved(int limit) {
  if (!app_.live_limit.Available()) return;
  // Making the list may process messages (digests read on demand): a move meanwhile waits.
  if (relisting_) {
    pending_ = limit;
    return;
  }
  relisting_ = true;
  // Only the latest waiting limit is kept: if 6, 7 and 8 arrive while 5 is being listed, 8 comes
  // next. Since 0 is a real limit, -1 stands for none and ends the loop.
  for (int next = limit; next >= 0; next = std::exchange(pending_, -1)) {
    value_->setText(QString::number(next));
    // Written as the Options page writes it, so the page and Options.ini follow.
    if (auto* field = window()->findChild<SpinEdit*>(QStringLiteral("SpinEdit5"))) {
      field->setValue(next);
    }
    app_.settings.Difference = next;
    RelistAtLimit(app_);
    histogram_->SetCounts(DifferenceHistogram(app_.live_limit.candidates, app_.live_limit.bound),
                          next);
  }
  // Cleared before the signal, so that a Refresh made in answer to Relisted is not ignored.
  relisting_ = false;
  emit Relisted();
}

}  // namespace duovex
