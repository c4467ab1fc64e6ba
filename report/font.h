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

// One glyph of a run of text as the layout measured it: its id in the
// face's font file, the character it draws, and the advance the layout
// measured for that character at the run's size (before any horizontal
// scale). Devices draw the id at the advances and read the character back:
// a PDF's text is the characters of its glyphs, not the run's text decoded
// again.
struct Glyph {
  std::uint16_t id = 0;
  char32_t c = 0;
  Tenths advance{};
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// The font file behind a measured face, as the program's font engine knows
// it. The layout only hands it on, with the glyphs it gives, to the
// devices, which draw those glyphs without mapping the text again.
class GlyphFace {
 public:
  virtual ~GlyphFace() = default;
  // The glyphs of the characters the face draws, in the text's order, each
  // with its id and character; the layout adds the advances it measured.
  virtual std::vector<Glyph> Glyphs(std::string_view text) const = 0;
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
  // The glyphs of the characters the face draws, in the text's order, each
  // with its character and its advance as Width counts it; none without a
  // glyph face.
  std::vector<Glyph> Glyphs(std::string_view text) const;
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
