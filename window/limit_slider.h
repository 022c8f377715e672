#pragma once
// Beside the Results page's counts: "Maximum difference", a slider over the limits the last run
// kept candidates for (app/live_limit.h), with a small histogram of the candidates'
// differences, so a person sees where copies end and similar shots begin. Moving it lists what
// a run at that Difference would list, without a new search, and writes Difference through the
// Options page's field, as typing it there does. Without candidates (a results file, tolerant
// matching, no run yet) it is disabled and its hint says why.

#include <QWidget>
#include <cstdint>
#include <vector>

class QLabel;
class QSlider;

namespace duovex {

class Application;

// The bars of the histogram, one per difference, the current limit marked.
class DifferenceHistogramView : public QWidget {
  Q_OBJECT

 public:
  explicit DifferenceHistogramView(QWidget* parent = nullptr);
  void SetCounts(std::vector<std::int64_t> counts, int limit);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<std::int64_t> counts_;
  int limit_ = 0;
};

class LimitSlider : public QWidget {
  Q_OBJECT

 public:
  explicit LimitSlider(Application& app, QWidget* parent = nullptr);

  // A new list: the slider takes the candidates' range and the Difference setting.
  void Refresh();
  // As the user moving the slider to `limit` would.
  void SetLimit(int limit);
  QSlider* slider() const { return slider_; }

 signals:
  // The list was made anew at another limit.
  void Relisted();

 private:
  void Moved(int limit);

  Application& app_;
  QLabel* caption_;
  QSlider* slider_;
  QLabel* value_;
  DifferenceHistogramView* histogram_;
  bool relisting_ = false;
  int pending_ = -1;  // a limit that arrived while the list was being made
};

}  // namespace duovex
