#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/utf8.h"
#include "report/units.h"

namespace report {

// A font as the layout names it. The default is the report font.
struct FontSpec {
  std::string name = "Times New Roman";
  double size = 10;  // points
  bool bold = false;

  friend auto operator<=>(const FontSpec&, const FontSpec&) = default;
};

// The font file behind a measured face, as the program's font engine knows
// it. The layout only hands it on, with the glyph ids it gives, to the
// devices, which draw those glyphs without mapping the text again.
class GlyphFace {
 public:
  virtual ~GlyphFace() = default;
  // The glyph ids of the characters the face draws, in the text's order.
  virtual std::vector<std::uint16_t> Glyphs(std::string_view text) const = 0;
};

// The measurements of one font at one size, in design units. Text is UTF-8.
// The characters up to U+00FF, nearly all the text of the sheets, are a
// table that measures without asking the font engine again; any other
// character is the engine's answer.
struct FaceMetrics {
  Tenths ascent;
  Tenths descent;
  std::array<double, 256> latin1{};        // tenths of a millimetre per character
  std::function<double(char32_t)> beyond;  // characters above U+00FF; null: 0
  // Null for an engine without font files (tests): its runs carry no glyphs.
  const GlyphFace* glyph_face = nullptr;

  Tenths pitch() const { return ascent + descent; }
  double Advance(char32_t c) const {
    if (c < latin1.size()) return latin1[c];
    return beyond ? beyond(c) : 0;
  }
  Tenths Width(std::string_view text) const {
    double w = 0;
    for (std::size_t at = 0; at < text.size();) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte < 0x80) {
        w += latin1[byte];
        ++at;
      } else {
        w += Advance(encoding::NextCodePoint(text, at));
      }
    }
    return Tenths(w);
  }
  std::vector<std::uint16_t> Glyphs(std::string_view text) const {
    return glyph_face ? glyph_face->Glyphs(text) : std::vector<std::uint16_t>{};
  }
};

// The font engine, seen from the layout. Measures once, in design units, so
// every output device draws the same lines.
class FontMetrics {
 public:
  virtual ~FontMetrics() = default;
  virtual FaceMetrics Measure(const FontSpec& font) const = 0;
};

// Asks the font engine once per font and keeps the answer; the references it
// hands out stay valid for its lifetime.
class TextMeasurer {
 public:
  explicit TextMeasurer(std::shared_ptr<const FontMetrics> metrics);
  const FaceMetrics& Face(const FontSpec& font);

 private:
  std::shared_ptr<const FontMetrics> metrics_;
  std::map<FontSpec, std::unique_ptr<FaceMetrics>> faces_;
};

// A font engine for layout tests and benchmarks: every character is as wide as
// the font size in points, in tenths (10 pt: 1 mm), bold ones 1.2 times as
// wide; ascent is three times and descent once the size in tenths (10 pt:
// 3 mm and 1 mm, a 4 mm line pitch).
class FixedFontMetrics : public FontMetrics {
 public:
  FaceMetrics Measure(const FontSpec& font) const override;
};

}  // namespace report
