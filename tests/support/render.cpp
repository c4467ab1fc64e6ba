/*
 * Paints one report page onto a white RGB image sized from the document's page size, using the
 * desktop page painter, and WritePng saves that image as a PNG file.
 */
#include "tests/support/render.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "platform/gui/painter.h"

namespace support {

QImage RenderPage(const report::Document& document, const report::Page& page, double dpi) {
  // Page sizes are in tenths of a millimetre, 254 to the inch: a width of 2100 at 150 dpi gives
  // 2100 * 150 / 254 = 1240 pixels.
  const int width = static_cast<int>(std::lround(document.page_width.value() * dpi / 254.0));
  const int height = static_cast<int>(std::lround(document.page_height.value() * dpi / 254.0));
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  const int dots_per_metre = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dots_per_metre);
  image.setDotsPerMeterY(dots_per_metre);
  QPainter painter(&image);
  // The same dpi goes to the device scale, so drawing fills exactly the image computed above.
  platform::PaintPage(page, painter, platform::TenthsToDevice(dpi, dpi));
  return image;
}

void WritePng(const report::Document& document, const report::Page& page, double dpi,
              const std::string& path) {
  // A failed save becomes the same OutputError that PDF writing throws.
  if (!RenderPage(document, page, dpi).save(QString::fromStdString(path), "PNG")) {
    throw platform::OutputError("Cannot write the PNG file " + path);
  }
}

}  // namespace support
