/*
 * Turns WMF or EMF bytes into SVG text, lets Qt's SVG renderer draw it on a white ARGB32 image,
 * and copies that image into a report::RgbaImage. The size comes from the SVG's default size,
 * capped by kMaxSide and then by max_pixels.
 */
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/metafile/metafile.h"
#include "platform/pictures/child.h"

namespace platform {
namespace {

// Pictures larger than the program takes back at 96 pixels per inch are
// drawn smaller: a logo box is a few centimetres wide, and a hostile header
// must not eat the machine.
constexpr int kMaxSide = kMaxChildPictureSide;

// Copies row by row through constScanLine, 4 bytes per ARGB32 pixel, so each pixel keeps its
// 32-bit alpha, red, green and blue value.
report::RgbaImage ToRgba(const QImage& image) {
  report::RgbaImage rgba{.width = image.width(), .height = image.height(), .pixels = {}};
  rgba.pixels.resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(rgba.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.width(),
                image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
  }
  return rgba;
}

}  // namespace

std::optional<report::RgbaImage> DrawMetafile(const std::string& bytes,
                                              const std::string& extension,
                                              std::int64_t max_pixels) {
  // Any extension other than "wmf" or "emf" gives no SVG, so the result is empty.
  const std::optional<std::string> svg = extension == "wmf"   ? WmfToSvg(bytes, kMaxSide)
                                         : extension == "emf" ? EmfToSvg(bytes)
                                                              : std::nullopt;
  if (!svg) return std::nullopt;
  QSvgRenderer renderer(QByteArray::fromStdString(*svg));
  if (!renderer.isValid()) return std::nullopt;
  QSize size = renderer.defaultSize();
  if (size.isEmpty()) return std::nullopt;
  // If either side is over kMaxSide, the picture is fitted into a square of kMaxSide / 4 with its
  // aspect kept: a picture twice kMaxSide wide and kMaxSide tall ends kMaxSide / 4 wide and
  // kMaxSide / 8 tall.
  if (size.width() > kMaxSide || size.height() > kMaxSide) {
    size.scale(kMaxSide / 4, kMaxSide / 4, Qt::KeepAspectRatio);
  }
  // Both sides shrink by the square root of the area ratio, so the area lands near max_pixels:
  // 2000 × 1000 with max_pixels 500000 gives 0.5, so 1000 × 500; std::max keeps a very thin side
  // at 1 pixel.
  if (const qint64 pixels = qint64(size.width()) * size.height(); pixels > max_pixels) {
    const double shrink = std::sqrt(double(max_pixels) / double(pixels));
    size = QSize(std::max(1, int(size.width() * shrink)), std::max(1, int(size.height() * shrink)));
  }
  QImage image(size, QImage::Format_ARGB32);
  // The white fill stays under every part the SVG leaves transparent.
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter);
  // The painter is ended before the image's pixels are read.
  painter.end();
  return ToRgba(image);
}

}  // namespace platform
