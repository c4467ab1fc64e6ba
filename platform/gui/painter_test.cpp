#include "platform/gui/painter.h"

#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <cstdlib>
#include <string>

#include "encoding/utf8.h"
#include "platform/gui/qt_font.h"
#include "report/page.h"
#include "tests/support/gui.h"

namespace platform {
namespace {

TEST(PaintPage, DrawsPicturesScaledAndCut) {
  report::MonoBitmap bits(2, 1);
  bits.set_black(0, 0);
  // At 254 dpi one device pixel is one tenth: the picture is stretched to
  // 40 x 20 and cut to its left 30 columns.
  const report::Page page(
      1, {report::ImageItem{
             {report::Tenths(10), report::Tenths(10), report::Tenths(40), report::Tenths(20)},
             {report::Tenths(10), report::Tenths(10), report::Tenths(30), report::Tenths(20)},
             report::Picture(bits)}});
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PaintPage(page, painter, TenthsToDevice(254, 254));
  }
  auto black = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  EXPECT_TRUE(black(10, 10));
  EXPECT_TRUE(black(29, 29));
  EXPECT_FALSE(black(30, 20));  // white half of the picture
  EXPECT_FALSE(black(9, 20));
  EXPECT_FALSE(black(20, 30));
}

QImage White(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

long Differing(const QImage& a, const QImage& b) {
  long differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96;
    }
  }
  return differing;
}

// The preview draws the glyphs the layout measured, where Qt itself would
// draw the text in the same font file, unshaped, at its design advances.
TEST(PaintPage, DrawsTheGlyphsOfTheRunsText) {
  support::EnsureGuiApplication();
  const report::FontSpec font{.size = 10, .bold = true};
  const report::FaceMetrics face = FontFileMetrics().Measure(font);
  const FontFace& file = FontFaceOf(font);
  auto paint = [&](const std::string& text) {
    QImage image = White(2400, 60);
    const report::Page page(
        1, {report::TextRun{report::Tenths(10), report::Tenths(40), font, face.Width(text), text, 1,
                            face.glyph_face, face.Glyphs(text)}});
    QPainter painter(&image);
    PaintPage(page, painter, TenthsToDevice(254, 254));
    return image;
  };
  auto qt = [&](const std::string& text) {
    QImage image = White(2400, 60);
    const QRawFont raw(QString::fromStdString(file.path), EmTenths(font), QFont::PreferNoHinting);
    QString drawn = QString::fromStdString(text);
    drawn.remove('\t');
    const QList<quint32> glyphs = raw.glyphIndexesForString(drawn);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    QList<QPointF> positions;
    QPointF at(10, 40);
    for (const QPointF& advance : advances) {
      positions.append(at);
      at += advance;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.drawGlyphRun(QPointF(0, 0), run);
    return image;
  };
  // A recipient's name at its longest, 60 characters, and a tab that draws
  // nothing.
  const std::string name = "JOSÉ DA SILVA Ç€ő\t" + std::string(43, 'W');
  ASSERT_EQ(encoding::CodePointCount(name), 60u + 1);
  const QImage painted = paint(name);
  long ink = 0;
  for (int y = 0; y < painted.height(); ++y) {
    for (int x = 0; x < painted.width(); ++x) ink += qGray(painted.pixel(x, y)) < 128;
  }
  ASSERT_GT(ink, 1000);
  // Glyph edges may fall either side of a pixel; a glyph of its own may not:
  // the cedilla alone is some 30 pixels.
  EXPECT_LE(Differing(painted, qt(name)), 5);
  std::string other = name;
  other.replace(other.find("Ç"), std::string("Ç").size(), "C");
  EXPECT_GT(Differing(painted, qt(other)), 20);
}

}  // namespace
}  // namespace platform
