/*
 * Links the layout to the font engine: glyphs get the layout's own advances, faces are cached per
 * font, and a fixed engine gives every character one width.
 */
#include "report/font.h"

#include <utility>

namespace report {

std::vector<Glyph> FaceMetrics::Glyphs(std::string_view text) const {
  if (!glyph_face) return {};
  std::vector<Glyph> glyphs = glyph_face->Glyphs(text);
  // Each advance is the one Width counts for that character, so devices and layout agree on the
  // run's width.
  for (Glyph& glyph : glyphs) glyph.advance = Tenths(Advance(glyph.c));
  return glyphs;
}

TextMeasurer::TextMeasurer(std::shared_ptr<const FontMetrics> metrics)
    : metrics_(std::move(metrics)) {}

const FaceMetrics& TextMeasurer::Face(const FontSpec& font) {
  auto it = faces_.find(font);
  if (it == faces_.end()) {
    it = faces_.emplace(font, std::make_unique<FaceMetrics>(metrics_->Measure(font))).first;
  }
  return *it->second;
}

FaceMetrics FixedFontMetrics::Measure(const FontSpec& font) const {
  FaceMetrics face;
  face.ascent = Tenths(3 * font.size);
  face.descent = Tenths(font.size);
  // 10 pt bold: 12 tenths a character.
  const double advance = font.bold ? font.size * 1.2 : font.size;
  face.latin1.fill(advance);
  face.beyond = [advance](char32_t) { return advance; };
  return face;
}

}  // namespace report
