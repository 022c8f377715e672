/*
 * Turns a picture file into a QImage of about a requested size, and places a picture's shape
 * inside an area. The decoded image may be smaller than the picture, so the full size is returned
 * beside it.
 */
#include "ui/picture_decoding.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/bitmap.h"
#include "image/preview_loader.h"

namespace duovex {

DecodedPicture DecodePicture(const std::string& path, QSize box, bool extra_formats) {
  DecodedPicture decoded;
  try {
    Bitmap bitmap;
    const PictureSize full = LoadPreviewBitmap(path, std::max(box.width(), 1),
                                               std::max(box.height(), 1), bitmap, extra_formats);
    if (bitmap.Empty()) return decoded;
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
      const std::uint8_t* row = bitmap.Row(y);
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      // Bitmap pixels are three bytes in blue, green, red order, hence the reversed indexes.
      for (int x = 0; x < bitmap.Width(); ++x, row += 3) line[x] = qRgb(row[2], row[1], row[0]);
    }
    decoded.image = std::move(image);
    decoded.full_size = QSize(full.width, full.height);
  } catch (const std::exception&) {
    decoded = {};
  }
  return decoded;
}

QRect FittedRect(QSize picture, QRect area, double limit) {
  if (picture.isEmpty() || area.isEmpty()) return {};
  // A 4000 x 3000 picture in a 337 x 145 area gets min(0.084, 0.048, 1.0), so it becomes 193 x 145
  // and starts 72 pixels from the left.
  const double scale = std::min(
      {double(area.width()) / picture.width(), double(area.height()) / picture.height(), limit});
  // A very thin picture could round to zero here, so each side keeps at least one pixel.
  const int width = std::max(1, int(std::lround(picture.width() * scale)));
  const int height = std::max(1, int(std::lround(picture.height() * scale)));
  return QRect(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2,
               width, height);
}

}  // namespace duovex
