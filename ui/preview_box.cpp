/*
 * Paints previews into a fixed-size canvas and shows that canvas or, once the widget is larger,
 * the source file decoded for the widget's size. The drawing calls and SetSource change state and
 * request an update; decoding waits until paintEvent. The decoded image, the box size it was made
 * for and the source's own size belong together, so SetSource resets all three.
 */
#include "ui/preview_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "core/bitmap.h"
#include "ui/picture_decoding.h"

namespace duovex {

PreviewBox::PreviewBox(QWidget* parent)
    : QWidget(parent), canvas_(kWidth, kHeight, QImage::Format_RGB32) {
  setFixedSize(kWidth, kHeight);
  PreviewClear();
}

void PreviewBox::PreviewClear() {
  canvas_.fill(palette().color(QPalette::Button));
  update();
}

void PreviewBox::PreviewDraw(const Bitmap& bitmap, Rect destination) {
  // Widened to 64 bits because the difference of two extreme int edges would overflow.
  const std::int64_t width = std::int64_t{destination.right} - destination.left;
  const std::int64_t height = std::int64_t{destination.bottom} - destination.top;
  if (bitmap.Empty() || width <= 0 || height <= 0) return;
  const int x_begin = std::max(destination.left, 0);
  const int y_begin = std::max(destination.top, 0);
  const int x_end = std::min(destination.right, kWidth);
  const int y_end = std::min(destination.bottom, kHeight);
  for (int y = y_begin; y < y_end; ++y) {
    // The offset counts from the unclipped top, so clipping does not shift the picture. With top
    // -50, bottom 150 and a bitmap 100 rows high, canvas row 0 reads source row 50 * 100 / 200 =
    // 25. As y stays below bottom, the result stays below the bitmap's height.
    const int source_y =
        static_cast<int>((y - std::int64_t{destination.top}) * bitmap.Height() / height);
    const std::uint8_t* row = bitmap.Row(source_y);
    auto* line = reinterpret_cast<QRgb*>(canvas_.scanLine(y));
    for (int x = x_begin; x < x_end; ++x) {
      const int source_x =
          static_cast<int>((x - std::int64_t{destination.left}) * bitmap.Width() / width);
      const std::uint8_t* pixel = row + static_cast<std::size_t>(source_x) * 3;
      line[x] = qRgb(pixel[2], pixel[1], pixel[0]);
    }
  }
  update();
}

void PreviewBox::PreviewFrame(Rect frame, FrameColour colour) {
  if (frame.right <= frame.left || frame.bottom <= frame.top) return;
  // Clamp far-away edges to just outside the canvas so the widths below cannot overflow.
  const int left = std::clamp(frame.left, -1, kWidth + 1);
  const int top = std::clamp(frame.top, -1, kHeight + 1);
  // A side beyond the canvas must stay invisible: right 1000 becomes 338, so its line falls in
  // column 337, one past the last canvas column.
  const int right = std::clamp(frame.right, -1, kWidth + 1);
  const int bottom = std::clamp(frame.bottom, -1, kHeight + 1);
  const QColor pen = colour == FrameColour::kWhite ? Qt::white : Qt::black;
  QPainter painter(&canvas_);
  // Right and bottom are exclusive: the outline's last column is right - 1.
  painter.fillRect(QRect(left, top, right - left, 1), pen);
  painter.fillRect(QRect(left, bottom - 1, right - left, 1), pen);
  painter.fillRect(QRect(left, top, 1, bottom - top), pen);
  painter.fillRect(QRect(right - 1, top, 1, bottom - top), pen);
  update();
}

void PreviewBox::PreviewUnavailable() {
  QPainter painter(&canvas_);
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(canvas_.rect(), Qt::AlignCenter, QStringLiteral("Preview not available"));
  update();
}

void PreviewBox::SetSource(const std::string& path, bool extra_formats) {
  if (path == source_ && extra_formats == extra_formats_) return;
  source_ = path;
  extra_formats_ = extra_formats;
  decoded_ = QImage();
  // An invalid size makes the next enlarged paint decode the new source.
  decoded_for_ = QSize();
  source_size_ = QSize();
  update();
}

bool PreviewBox::Enlarged() const { return width() > kWidth || height() > kHeight; }

// Decoding again only when the box outgrows the last decoding keeps a resize drag cheap.
void PreviewBox::DecodeSourceForSize() {
  if (source_.empty()) return;
  // Both sides must be covered: a decoding for 800 x 600 serves a 700 x 500 box, but 700 x 650
  // decodes again.
  if (decoded_for_.isValid() && decoded_for_.width() >= width() &&
      decoded_for_.height() >= height()) {
    return;
  }
  const DecodedPicture picture = DecodePicture(source_, size(), extra_formats_);
  decoded_ = picture.image;
  source_size_ = picture.full_size;
  // Recorded even when decoding failed, so an unreadable file is not tried again on every paint,
  // only after the box grows or the source changes.
  decoded_for_ = size();
}

bool PreviewBox::ShowsSource() const {
  return Enlarged() && !source_.empty() && !decoded_.isNull();
}

void PreviewBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Has to come before ShowsSource, which tests the image that this call fills in.
  if (Enlarged()) DecodeSourceForSize();
  if (!ShowsSource()) {
    // At the default size the box is exactly the canvas; larger, the canvas sits in the middle.
    if (Enlarged()) painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.drawImage((width() - kWidth) / 2, (height() - kHeight) / 2, canvas_);
    return;
  }
  painter.fillRect(rect(), palette().color(QPalette::Button));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The rectangle comes from the source's own size, as a reduced decoding would lower the limit on
  // how large the picture may be shown.
  painter.drawImage(FittedRect(source_size_, rect()), decoded_);
}

void PreviewBox::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the button outside the box cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Clicked();
  }
  QWidget::mouseReleaseEvent(event);
}

void PreviewBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace duovex
