// duovex-icons: writes the installed icons during the build from the drawing the program uses
// for its window icon: a scalable SVG from the same shapes, and a PNG drawn by QPainter.
// Usage: duovex-icons SVG_OUTPUT PNG_OUTPUT PNG_SIDE. Not installed.

#include <QImage>
#include <QString>
#include <cstdio>
#include <fstream>
#include <string>

#include "ui/icons.h"

namespace {

std::string Number(qreal value) { return QString::number(value, 'g', 6).toStdString(); }

std::string Colour(const QColor& colour) { return colour.name().toStdString(); }

std::string Rect(const QRectF& rect, const QColor& fill) {
  return "  <rect x=\"" + Number(rect.x()) + "\" y=\"" + Number(rect.y()) + "\" width=\"" +
         Number(rect.width()) + "\" height=\"" + Number(rect.height()) + "\" fill=\"" +
         Colour(fill) + "\"/>\n";
}

std::string Svg(int side) {
  const duovex::PairMark mark = duovex::PairMarkIn(QRectF(0, 0, side, side));
  const std::string size = std::to_string(side);
  // QPen's default join is a bevel; the outline matches the drawn icon only with the same join.
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" +
                    size + "\" viewBox=\"0 0 " + size + " " + size + "\">\n";
  out += " <title>Duovex</title>\n";
  out += " <g stroke=\"#000000\" stroke-width=\"" + Number(mark.pen_width) +
         "\" stroke-linejoin=\"bevel\">\n";
  out += Rect(mark.back, mark.back_colour);
  out += Rect(mark.front, mark.front_colour);
  out += "  <polygon fill=\"#ffffff\" points=\"";
  for (int i = 0; i < mark.hill.size(); ++i) {
    if (i > 0) out += ' ';
    out += Number(mark.hill[i].x()) + "," + Number(mark.hill[i].y());
  }
  out += "\"/>\n </g>\n</svg>\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: duovex-icons SVG_OUTPUT PNG_OUTPUT PNG_SIDE\n");
    return 2;
  }
  // Shapes painted on a QImage need neither a display nor a GUI application object.
  const int side = QString::fromLocal8Bit(argv[3]).toInt();
  if (side <= 0) {
    std::fprintf(stderr, "duovex-icons: bad side '%s'\n", argv[3]);
    return 2;
  }
  std::ofstream svg(argv[1], std::ios::binary);
  svg << Svg(side);
  svg.close();
  if (!svg) {
    std::fprintf(stderr, "duovex-icons: cannot write %s\n", argv[1]);
    return 1;
  }
  if (!duovex::ApplicationIconImage(side).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "duovex-icons: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
