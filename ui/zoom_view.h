#pragma once
// One picture of the compare window: fitted to the view at first (small ones enlarged), zoomed with
// the wheel or the
// + and - keys, dragged to pan. Two views are linked through their states: zoom is relative to
// the fitted size and the centre a fraction of the picture, so pictures of different
// resolutions show the same part at the same size. The file is decoded by the engine's loader
// at about the size shown, again only when a larger size is needed, on a worker thread: the
// window stays responsive, and a result the user has moved on from is dropped.

#include <QFutureWatcher>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <string>

#include "ui/picture_decoding.h"

namespace duovex {

struct ZoomState {
  double zoom = 1.0;         // times the fitted size
  QPointF centre{0.5, 0.5};  // the picture's point shown in the middle, as fractions
  bool operator==(const ZoomState&) const = default;
};

class ZoomView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinZoom = 1.0;
  static constexpr double kMaxZoom = 64.0;

  explicit ZoomView(QWidget* parent = nullptr);

  // An empty path shows nothing; a file that cannot be decoded shows a note. The picture is
  // decoded in the background and shown when it is ready.
  void SetPicture(const std::string& path, bool extra_formats);
  // Waits for the decoding under way, if any, and shows its picture now.
  void WaitForDecoding();
  bool HasPicture() const { return !image_.isNull(); }
  QSize PictureSize() const { return full_size_; }
  QSize DecodedSize() const { return image_.size(); }

  const ZoomState& state() const { return state_; }
  // Takes the state without reporting it back (the linked view's change).
  void SetState(const ZoomState& state);
  void ZoomBy(double factor, QPointF anchor);  // anchor in widget coordinates; reports
  // The picture's rectangle in widget coordinates at the current state.
  QRectF PictureRect() const;

 signals:
  void StateChanged(const duovex::ZoomState& state);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Decoded {
    std::uint64_t generation = 0;
    DecodedPicture picture;
  };
  double FitScale() const;
  void Decode(QSize box);
  void Apply(const Decoded& decoded);
  bool Decoding() const { return applied_ != generation_; }
  void DecodeForCurrentSize();
  void Report();

  std::string path_;
  bool extra_formats_ = false;
  QImage image_;
  QSize full_size_;
  bool failed_ = false;
  QFutureWatcher<Decoded>* watcher_;
  std::uint64_t generation_ = 0;  // of the last decoding asked for
  std::uint64_t applied_ = 0;     // of the last one shown (or dropped with its picture)
  QSize decoding_box_;            // the box of the decoding under way
  ZoomState state_;
  QPointF drag_from_;
};

}  // namespace duovex
