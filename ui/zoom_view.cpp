#include "ui/zoom_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "core/remote_path.h"

namespace duovex {

ZoomView::ZoomView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(160, 120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::OpenHandCursor);
  watcher_ = new QFutureWatcher<Decoded>(this);
  connect(watcher_, &QFutureWatcher<Decoded>::finished, this, [this] {
    if (watcher_->isFinished() && watcher_->future().resultCount() > 0) Apply(watcher_->result());
  });
}

void ZoomView::SetPicture(const std::string& path, bool extra_formats) {
  path_ = path;
  extra_formats_ = extra_formats;
  image_ = QImage();
  full_size_ = QSize();
  failed_ = false;
  // Another machine's file ("host:/path") is never read here: nothing to show.
  if (path_.empty() || IsRemotePath(path_)) {
    failed_ = !path_.empty();
    applied_ = ++generation_;  // whatever is under way is dropped
  } else {
    Decode(size());
  }
  update();
}

void ZoomView::Decode(QSize box) {
  // Only the inputs go to the worker; the result comes back to this thread through the watcher,
  // tagged with the decoding it answers.
  const std::uint64_t generation = ++generation_;
  decoding_box_ = box.expandedTo(QSize(1, 1));
  watcher_->setFuture(
      QtConcurrent::run([generation, path = path_, box = decoding_box_, extra = extra_formats_] {
        return Decoded{generation, DecodePicture(path, box, extra)};
      }));
}

void ZoomView::Apply(const Decoded& decoded) {
  // A result for a picture or a size asked for before the last one is of no use any more.
  if (decoded.generation != generation_ || applied_ == generation_) return;
  applied_ = generation_;
  failed_ = decoded.picture.image.isNull();
  if (!failed_) {
    image_ = decoded.picture.image;
    full_size_ = decoded.picture.full_size;
  }
  update();
}

void ZoomView::WaitForDecoding() {
  if (!Decoding()) return;
  watcher_->waitForFinished();
  if (watcher_->future().resultCount() > 0) Apply(watcher_->result());
}

// A larger view or a deeper zoom needs more pixels than the last decoding gave, up to the
// picture's own size.
void ZoomView::DecodeForCurrentSize() {
  if (path_.empty() || failed_ || full_size_.isEmpty()) return;
  const QSizeF shown = PictureRect().size();
  const QSize needed(std::min(full_size_.width(), int(std::ceil(shown.width()))),
                     std::min(full_size_.height(), int(std::ceil(shown.height()))));
  if (image_.width() >= needed.width() && image_.height() >= needed.height()) return;
  if (Decoding() && decoding_box_.width() >= needed.width() &&
      decoding_box_.height() >= needed.height()) {
    return;
  }
  Decode(needed);
}

// Fitted to the view, small pictures enlarged too: both views then show their pictures at the
// same size, and an enlarged picture shows its pixels as they are.
double ZoomView::FitScale() const {
  if (full_size_.isEmpty()) return 1.0;
  return std::min(double(width()) / full_size_.width(), double(height()) / full_size_.height());
}

QRectF ZoomView::PictureRect() const {
  if (full_size_.isEmpty()) return {};
  const double scale = FitScale() * state_.zoom;
  const QSizeF shown(full_size_.width() * scale, full_size_.height() * scale);
  // The centre point sits in the middle of the view; a picture narrower than the view is
  // centred in that direction instead.
  double left = width() / 2.0 - state_.centre.x() * shown.width();
  double top = height() / 2.0 - state_.centre.y() * shown.height();
  if (shown.width() <= width()) left = (width() - shown.width()) / 2;
  if (shown.height() <= height()) top = (height() - shown.height()) / 2;
  return QRectF(QPointF(left, top), shown);
}

void ZoomView::SetState(const ZoomState& state) {
  ZoomState clamped = state;
  clamped.zoom = std::clamp(state.zoom, kMinZoom, kMaxZoom);
  clamped.centre =
      QPointF(std::clamp(state.centre.x(), 0.0, 1.0), std::clamp(state.centre.y(), 0.0, 1.0));
  if (clamped == state_) return;
  state_ = clamped;
  update();
}

void ZoomView::Report() { emit StateChanged(state_); }

void ZoomView::ZoomBy(double factor, QPointF anchor) {
  const QRectF before = PictureRect();
  if (before.isEmpty()) return;
  // The picture's point under the anchor stays under it.
  const QPointF point((anchor.x() - before.left()) / before.width(),
                      (anchor.y() - before.top()) / before.height());
  ZoomState next = state_;
  next.zoom = std::clamp(state_.zoom * factor, kMinZoom, kMaxZoom);
  const double ratio = next.zoom / state_.zoom;
  next.centre = point + (state_.centre - point) / ratio;
  SetState(next);
  Report();
}

void ZoomView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0) ZoomBy(std::pow(1.25, steps), event->position());
  event->accept();
}

void ZoomView::mousePressEvent(QMouseEvent* event) {
  drag_from_ = event->position();
  QWidget::mousePressEvent(event);
}

void ZoomView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QRectF shown = PictureRect();
  if (shown.isEmpty()) return;
  const QPointF moved = event->position() - drag_from_;
  drag_from_ = event->position();
  ZoomState next = state_;
  next.centre -= QPointF(moved.x() / shown.width(), moved.y() / shown.height());
  SetState(next);
  Report();
}

void ZoomView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  update();
}

void ZoomView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Dark));
  if (image_.isNull() && Decoding()) return;  // the picture is on its way
  if (failed_ || (image_.isNull() && !path_.empty())) {
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Preview not available"));
    return;
  }
  if (image_.isNull()) return;
  DecodeForCurrentSize();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, state_.zoom * FitScale() < 1.0);
  painter.drawImage(PictureRect(), image_);
}

}  // namespace duovex
