#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "report/font.h"
#include "report/page.h"

namespace platform {

class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One TrueType font file (glyf outlines), mapped into memory and read in
// place.
// Only what measuring and PDF embedding need: the character map, advances,
// the vertical metrics and glyph outlines. Throws FontError for a file that
// is not such a font or whose tables are cut short.
class TrueTypeFont {
 public:
  static TrueTypeFont Load(const std::string& path);
  static TrueTypeFont Parse(std::string bytes);

  int units_per_em() const { return units_per_em_; }
  int glyph_count() const { return glyph_count_; }
  // The font's line metrics in font units, as the font engine reports them
  // (descent positive).
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  // For a PDF font descriptor, in font units.
  std::array<int, 4> bbox() const { return bbox_; }
  int cap_height() const { return cap_height_; }
  double italic_angle() const { return italic_angle_; }
  // The PostScript name, letters and digits only (for a PDF font name).
  const std::string& postscript_name() const { return postscript_name_; }

  // The glyph of a Unicode character; 0 (the missing glyph) when the font
  // has none.
  std::uint16_t GlyphFor(char32_t code) const;
  // The advance of a glyph in font units.
  int Advance(std::uint16_t glyph) const;
  // The box of a glyph's outline in font units, {x_min, y_min, x_max, y_max}
  // with y upwards, as its header gives it; none for a glyph without an
  // outline (a space) or one the font does not have.
  std::optional<std::array<int, 4>> OutlineBox(std::uint16_t glyph) const;

  // A font file with the outlines of the given glyphs and of the glyphs
  // they are composed of; every other glyph is empty. Glyph numbers stay as
  // they are, so text drawn with the full font draws the same with this one.
  std::string Subset(const std::vector<std::uint16_t>& glyphs) const;

 private:
  TrueTypeFont() = default;
  // `bytes` lie in `storage` (a mapped file or a string), which the font
  // and its copies keep.
  static TrueTypeFont FromBytes(std::shared_ptr<const void> storage, std::string_view bytes);

  std::shared_ptr<const void> storage_;
  std::string_view bytes_;
  int units_per_em_ = 0;
  int glyph_count_ = 0;
  int ascent_ = 0;
  int descent_ = 0;
  std::array<int, 4> bbox_{};
  int cap_height_ = 0;
  double italic_angle_ = 0;
  std::string postscript_name_;
  // Filled by Parse: offsets of the tables used, cmap subtable, etc.
  struct Tables;
  std::shared_ptr<const Tables> tables_;
};

// A layout font resolved to its font file (FontFilePath: "Times New Roman"
// is Liberation Serif, its metric twin). Characters below U+0020
// draw nothing; every other character is the font's glyph for it, the
// missing glyph when there is none.
struct FontFace : report::GlyphFace {
  FontFace(std::string path, TrueTypeFont font);

  std::string path;
  TrueTypeFont font;
  // The glyphs of U+0000..U+00FF and their advances in font units, looked
  // up once: nearly all the text, measured at every size the layout tries.
  std::array<std::uint16_t, 256> latin1_glyph{};
  std::array<int, 256> latin1_advance{};

  static bool Drawn(char32_t c) { return c >= 0x20; }
  std::uint16_t Glyph(char32_t c) const {
    return c < latin1_glyph.size() ? latin1_glyph[c] : font.GlyphFor(c);
  }
  std::vector<report::Glyph> Glyphs(std::string_view text) const override;

  // The face whose glyph ids a run carries. Throws FontError for a run
  // measured without font files, which no device can draw.
  static const FontFace& Of(const report::TextRun& run);
};

// Where fonts-liberation2, the package's dependency, installs Liberation
// Serif, the metric twin of Times New Roman: Debian 12's folder, then
// Debian 13's.
inline const std::vector<std::string> kLiberationFolders = {"/usr/share/fonts/truetype/liberation2",
                                                            "/usr/share/fonts/truetype/liberation"};

// The file of a layout font (its family and weight). For Times New Roman
// and Liberation Serif, the Liberation Serif file of the first of `folders`
// that has it: no fontconfig configuration is read for the sheets' own
// font. Otherwise, the file fontconfig matches. Throws FontError when
// fontconfig finds no TrueType file, LibraryError (platform/library) when
// fontconfig itself cannot be loaded.
std::string FontFilePath(const report::FontSpec& font,
                         const std::vector<std::string>& folders = kLiberationFolders);

// The face of a layout font, resolved and read on first use and kept for
// the process (name and weight; the size scales it).
const FontFace& FontFaceOf(const report::FontSpec& font);

// Layout metrics straight from the font files: the advances of the glyphs in
// design units, unhinted and unkerned, the same values a font engine gives
// for the unhinted font. Needs no application object.
class FontFileMetrics : public report::FontMetrics {
 public:
  report::FaceMetrics Measure(const report::FontSpec& font) const override;
};

}  // namespace platform
