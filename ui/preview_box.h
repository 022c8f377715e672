#pragma once
// A preview of the Results page (Image1, Image2): a fixed 337 x 145 canvas that the pair viewer
// draws into through the toolkit services, painted as it stands. A left click emits Clicked.

#include <QImage>
#include <QWidget>

#include "core/toolkit.h"

namespace duovex {

class Bitmap;

class PreviewBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 337;
  static constexpr int kHeight = 145;

  explicit PreviewBox(QWidget* parent = nullptr);

  void PreviewClear();  // the palette's button colour
  // Nearest-neighbour scaling of the whole bitmap into destination; parts outside the canvas
  // are clipped, so a hostile rectangle costs no more than the canvas itself.
  void PreviewDraw(const Bitmap& bitmap, Rect destination);
  void PreviewFrame(Rect frame, FrameColour colour);  // one-pixel outline of the rectangle
  void PreviewUnavailable();  // "Preview not available", centred

  const QImage& canvas() const { return canvas_; }

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage canvas_;
};

}  // namespace duovex
