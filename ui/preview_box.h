#pragma once
// A preview of the Results page: a fixed 337 x 145 canvas painted from the pair viewer's value
// (results/pair_viewer.h), shown as it stands. A left click emits Clicked, a
// double click DoubleClicked.
//
// When the window is enlarged the box grows beyond the canvas; it then draws the source file
// (SetSource) decoded at the size shown, fitted and never enlarged. The canvas stays what the
// viewer drew, and is shown whenever there is no source or it cannot be decoded.

#include <QImage>
#include <QWidget>
#include <string>

#include "core/rect.h"
#include "results/pair_viewer.h"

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
  void PreviewUnavailable();                          // "Preview not available", centred

  const QImage& canvas() const { return canvas_; }

  // The file the canvas shows, for the larger size; empty for none.
  void SetSource(const std::string& path, bool extra_formats);
  const std::string& source() const { return source_; }
  // Whether the box currently draws the decoded source rather than the canvas.
  bool ShowsSource() const;

 signals:
  void Clicked();
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool Enlarged() const;
  void DecodeSourceForSize();

  QImage canvas_;
  std::string source_;
  bool extra_formats_ = false;
  QImage decoded_;     // the source at the size last decoded for
  QSize decoded_for_;  // the box size of that decoding; empty when none was tried
  QSize source_size_;  // the source's own size
};

}  // namespace duovex
