#include "platform/pdf/truetype.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "encoding/cp1252.h"
#include "platform/gui/qt_font.h"
#include "tests/support/gui.h"

namespace report {
// Failures name the glyph's id, character and advance.
void PrintTo(const Glyph& glyph, std::ostream* out) {
  *out << "{" << glyph.id << ", U+" << std::hex << static_cast<unsigned>(glyph.c) << std::dec
       << ", " << glyph.advance.value() << "}";
}
}  // namespace report

namespace platform {
namespace {

// The file fontconfig matches for a pattern such as "Liberation Serif:bold",
// asked apart from the lookup under test; empty when the match is another
// family, that is, the face is not installed. Where the files lie differs
// between releases (Debian 12 keeps Liberation 2 in truetype/liberation2/,
// Debian 13 in truetype/liberation/).
std::string FontconfigFile(const std::string& wanted) {
  using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
  const Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(wanted.c_str())),
                        &FcPatternDestroy);
  FcChar8* family = nullptr;
  if (!pattern || FcPatternGetString(pattern.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
    return "";
  }
  const std::string family_wanted(reinterpret_cast<const char*>(family));
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const Pattern match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return "";
  for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (family_wanted == reinterpret_cast<const char*>(family)) {
      return reinterpret_cast<const char*>(file);
    }
  }
  return "";
}

const std::string& RegularFile() {
  static const std::string path = FontconfigFile("Liberation Serif:regular");
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

void StartQt() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  support::EnsureGuiApplication();
}

// A reader of its own for font files, so that the checks do not trust the
// code they check.
std::uint32_t U32(std::string_view b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b.at(at))) << 24 |
         std::uint32_t(std::uint8_t(b.at(at + 1))) << 16 |
         std::uint32_t(std::uint8_t(b.at(at + 2))) << 8 | std::uint32_t(std::uint8_t(b.at(at + 3)));
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return std::uint16_t(std::uint8_t(b.at(at)) << 8 | std::uint8_t(b.at(at + 1)));
}
void SetU16(std::string& b, std::size_t at, std::uint16_t v) {
  b.at(at) = char(v >> 8);
  b.at(at + 1) = char(v & 0xFF);
}

// Offset and length of a table in the file's directory.
std::pair<std::size_t, std::size_t> TableAt(std::string_view font, std::string_view tag) {
  for (int i = 0; i < U16(font, 4); ++i) {
    const std::size_t record = 12 + 16 * i;
    if (font.substr(record, 4) == tag) return {U32(font, record + 8), U32(font, record + 12)};
  }
  return {0, 0};
}
std::string_view Table(std::string_view font, std::string_view tag) {
  const auto [offset, length] = TableAt(font, tag);
  return font.substr(offset, length);
}
std::string_view GlyphBytes(std::string_view font, int glyph) {
  const std::string_view loca = Table(font, "loca");
  const bool long_loca = U16(Table(font, "head"), 50) == 1;
  const std::size_t start = long_loca ? U32(loca, 4 * glyph) : 2 * U16(loca, 2 * glyph);
  const std::size_t end = long_loca ? U32(loca, 4 * glyph + 4) : 2 * U16(loca, 2 * glyph + 2);
  return Table(font, "glyf").substr(start, end - start);
}

// Qt's own font database, as an independent reader of the same files: the
// face it picks for a layout font, unhinted at 2048 pixels per em.
QRawFont QtDatabaseFace(const report::FontSpec& wanted) {
  QFont font(QString::fromStdString(wanted.name));
  font.setPixelSize(2048);
  font.setBold(wanted.bold);
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferOutline);
  return QRawFont::fromFont(font);
}

TEST(FontFileMetrics, MeasuresAndMapsAsQtDoes) {
  StartQt();
  const FontFileMetrics files;
  for (bool bold : {false, true}) {
    SCOPED_TRACE(bold ? "bold" : "regular");
    const report::FontSpec font{.bold = bold};
    const FontFace& face = FontFaceOf(font);
    EXPECT_EQ(face.path, FontFilePath(font));
    // Times New Roman is Liberation Serif, its metric twin.
    EXPECT_EQ(std::filesystem::path(face.path).filename(),
              std::string("LiberationSerif-") + (bold ? "Bold" : "Regular") + ".ttf");
    EXPECT_EQ(face.path,
              FontconfigFile(bold ? "Liberation Serif:bold" : "Liberation Serif:regular"));
    EXPECT_EQ(&face, &FontFaceOf({.size = 3, .bold = bold}));
    // Qt's database found the same file: its tables are byte for byte this
    // file's.
    const QRawFont qt = QtDatabaseFace(font);
    const std::string file = ReadFile(face.path);
    for (const char* tag : {"head", "glyf", "hmtx"}) {
      const QByteArray table = qt.fontTable(tag);
      EXPECT_EQ(std::string_view(table.constData(), table.size()), Table(file, tag)) << tag;
    }
    // Every character of the data file's code page, a few of Latin-1 that it
    // leaves out, and some beyond it, in the font (ő) or not (日).
    std::vector<char32_t> characters;
    for (int b = 0; b < 256; ++b) {
      characters.push_back(encoding::Cp1252CodePoint(static_cast<unsigned char>(b)));
    }
    characters.insert(characters.end(), {U'\u0080', U'\u009f', U'ő', U'\u2212', U'日'});
    std::map<char32_t, double> qt_advance;  // at 2048 pixels per em
    for (const char32_t c : characters) {
      if (c < 0x20) {
        EXPECT_FALSE(FontFace::Drawn(c)) << static_cast<unsigned>(c);
        continue;
      }
      const QList<quint32> glyphs = qt.glyphIndexesForString(QString::fromUcs4(&c, 1));
      EXPECT_TRUE(FontFace::Drawn(c)) << static_cast<unsigned>(c);
      ASSERT_EQ(glyphs.size(), 1) << static_cast<unsigned>(c);
      EXPECT_EQ(face.Glyph(c), glyphs[0]) << static_cast<unsigned>(c);
      qt_advance[c] = qt.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics)[0].x();
    }
    EXPECT_NE(face.Glyph(U'ő'), 0);
    EXPECT_EQ(face.Glyph(U'日'), 0);
    for (double size : {5.0, 6.0, 10.0}) {
      const report::FaceMetrics mine = files.Measure({.size = size, .bold = bold});
      const double scale = size * 254.0 / 72.0 / 2048;
      EXPECT_NEAR(mine.ascent.value(), qt.ascent() * scale, 1e-9) << size;
      EXPECT_NEAR(mine.descent.value(), qt.descent() * scale, 1e-9) << size;
      for (const char32_t c : characters) {
        EXPECT_NEAR(mine.Advance(c), qt_advance[c] * scale, 1e-9)
            << size << " character " << static_cast<unsigned>(c);
      }
    }
  }
}

// Liberation Serif shares the metrics of Times New Roman: 2048 units per em,
// ascent 1825, descent 443; an em of 10 pt is 35.28 tenths of a millimetre.
TEST(FontFileMetrics, MeasuresTimesNewRomanUnhinted) {
  auto units = [](double n, double size = 10) { return n / 2048 * size * 254.0 / 72.0; };
  const FontFileMetrics metrics;
  const report::FaceMetrics regular = metrics.Measure({.size = 10});
  EXPECT_NEAR(regular.ascent.value(), units(1825), 1e-6);
  EXPECT_NEAR(regular.descent.value(), units(443), 1e-6);
  EXPECT_NEAR(regular.pitch().value(), units(2268), 1e-6);
  struct Case {
    char32_t character;
    double units;
  };
  for (const Case& c : {Case{U'A', 1479}, Case{U'a', 909}, Case{U' ', 512}, Case{U'1', 1024},
                        Case{U'Ç', 1366}, Case{U'€', 1024}}) {
    EXPECT_NEAR(regular.Advance(c.character), units(c.units), 1e-6)
        << static_cast<unsigned>(c.character);
  }
  EXPECT_EQ(regular.Advance(U'\r'), 0);
  EXPECT_NEAR(regular.Width("Ç€a").value(), units(1366 + 1024 + 909), 1e-6);

  const report::FaceMetrics bold = metrics.Measure({.size = 6, .bold = true});
  EXPECT_NEAR(bold.Advance(U'a'), units(1024, 6), 1e-6);
  EXPECT_NEAR(bold.ascent.value(), units(1825, 6), 1e-6);
}

// What the preview draws with: the same file and glyphs (the advances are
// the run's).
TEST(QtFace, DrawsTheLayoutsOwnFile) {
  StartQt();
  for (bool bold : {false, true}) {
    const report::FontSpec font{.bold = bold};
    const FontFace& file = FontFaceOf(font);
    const QtFace& face = FaceOf(file);
    EXPECT_EQ(&face, &FaceOf(file));
    const QByteArray glyf = face.raw.fontTable("glyf");
    EXPECT_EQ(std::string_view(glyf.constData(), glyf.size()), Table(ReadFile(file.path), "glyf"));
  }
}

// The layout hands the devices the glyphs it measured: one per drawn
// character, in the face the run names, each with that character and the
// advance the layout counted for it.
TEST(FontFileMetrics, GivesTheGlyphsOfTheDrawnCharacters) {
  const report::FontSpec font;
  const FontFace& face = FontFaceOf(font);
  const report::FaceMetrics metrics = FontFileMetrics().Measure({.size = 6});
  EXPECT_EQ(metrics.glyph_face, &face);
  const std::string longest_name(60, 'W');
  struct Case {
    std::string text;
    std::vector<char32_t> drawn;
  };
  const Case cases[] = {
      {"", {}},
      {"AÇÃO €", {U'A', U'Ç', U'Ã', U'O', U' ', U'€'}},
      {"a\tb\r\n", {U'a', U'b'}},
      // Characters the font lacks, inside the BMP and beyond it, are its
      // missing glyph, each with its own character.
      {"ő日\U0001F600", {U'ő', U'日', U'\U0001F600'}},
      // A combining sequence is a glyph for each of its characters.
      {"e\u0301", {U'e', U'\u0301'}},
      // A byte that is not UTF-8 is drawn as the replacement character.
      {"a\xFF", {U'a', U'\uFFFD'}},
      {"99.999.999.999,99",
       {U'9', U'9', U'.', U'9', U'9', U'9', U'.', U'9', U'9', U'9', U'.', U'9', U'9', U'9', U',',
        U'9', U'9'}},
      {longest_name, std::vector<char32_t>(60, U'W')},
  };
  for (const Case& c : cases) {
    std::vector<report::Glyph> expected;
    for (const char32_t d : c.drawn)
      expected.push_back({face.font.GlyphFor(d), d, report::Tenths(metrics.Advance(d))});
    const std::vector<report::Glyph> glyphs = metrics.Glyphs(c.text);
    EXPECT_EQ(glyphs, expected) << c.text;
    // The advances add up to the width the layout gives the text: the last
    // glyph ends where the run does.
    double advances = 0;
    for (const report::Glyph& g : glyphs) advances += g.advance.value();
    EXPECT_NEAR(advances, metrics.Width(c.text).value(), 1e-9) << c.text;
  }
  EXPECT_EQ(face.Glyph(U'日'), 0);
  // The fixed engine of the layout tests has no font file and no glyphs.
  EXPECT_TRUE(report::FixedFontMetrics().Measure({}).Glyphs("abc").empty());
}

TEST(FontFace, OfARunIsTheFaceItsGlyphsBelongTo) {
  const report::FontSpec bold{.size = 6, .bold = true};
  const report::FaceMetrics metrics = FontFileMetrics().Measure(bold);
  const report::TextRun run{report::Tenths(0),  report::Tenths(0),  bold, report::Tenths(0), "x", 1,
                            metrics.glyph_face, metrics.Glyphs("x")};
  EXPECT_EQ(&FontFace::Of(run), &FontFaceOf(bold));
  const report::TextRun unmeasured{report::Tenths(0), report::Tenths(0), bold, report::Tenths(0),
                                   "x"};
  try {
    FontFace::Of(unmeasured);
    FAIL();
  } catch (const FontError& e) {
    EXPECT_STREQ(e.what(), "the text \"x\" was measured without a font file");
  }
}

TEST(TrueTypeFont, ReadsTheDescriptorValues) {
  const TrueTypeFont font = TrueTypeFont::Load(RegularFile());
  EXPECT_EQ(font.units_per_em(), 2048);
  EXPECT_EQ(font.postscript_name(), "LiberationSerif");
  EXPECT_EQ(font.italic_angle(), 0);
  EXPECT_EQ(font.ascent(), 1825);
  EXPECT_EQ(font.descent(), 443);
  EXPECT_EQ(font.cap_height(), 1341);
  const std::string file = ReadFile(RegularFile());
  const std::string_view head = Table(file, "head");
  EXPECT_EQ(font.bbox(),
            (std::array<int, 4>{std::int16_t(U16(head, 36)), std::int16_t(U16(head, 38)),
                                std::int16_t(U16(head, 40)), std::int16_t(U16(head, 42))}));
  EXPECT_EQ(font.Advance(font.GlyphFor(U'A')), 1479);
  EXPECT_EQ(font.Advance(font.GlyphFor(U'€')), 1024);
  EXPECT_EQ(font.GlyphFor(U'\x0081'), 0);
  EXPECT_EQ(font.GlyphFor(0x1F600), 0);
  EXPECT_EQ(font.Advance(font.glyph_count()), 0);
  const std::string italic = FontconfigFile("Liberation Serif:italic");
  ASSERT_EQ(std::filesystem::path(italic).filename(), "LiberationSerif-Italic.ttf");
  EXPECT_NEAR(TrueTypeFont::Load(italic).italic_angle(), -16.333, 1e-4);
}

// A glyph's outline box is the box of the outline Qt draws for it.
TEST(TrueTypeFont, OutlineBoxIsTheOutlineQtDraws) {
  StartQt();
  for (bool bold : {false, true}) {
    const report::FontSpec font{.bold = bold};
    const FontFace& file = FontFaceOf(font);
    const QtFace& face = FaceOf(file);
    for (const char32_t c : {U'A', U'g', U'Ç', U'É', U'j', U'_', U'|', U'€'}) {
      SCOPED_TRACE(static_cast<unsigned>(c));
      const std::uint16_t glyph = file.Glyph(c);
      const std::optional<std::array<int, 4>> box = file.font.OutlineBox(glyph);
      ASSERT_TRUE(box);
      const QRectF drawn = face.raw.pathForGlyph(glyph).boundingRect();
      // Qt's y grows downwards; both are in font units at kEmPixels.
      EXPECT_NEAR(drawn.left(), (*box)[0], 1);
      EXPECT_NEAR(-drawn.bottom(), (*box)[1], 1);
      EXPECT_NEAR(drawn.right(), (*box)[2], 1);
      EXPECT_NEAR(-drawn.top(), (*box)[3], 1);
    }
    EXPECT_FALSE(file.font.OutlineBox(file.Glyph(U' ')));
    EXPECT_FALSE(file.font.OutlineBox(static_cast<std::uint16_t>(file.font.glyph_count())));
  }
}

// The vertical metrics are whichever FreeType picks from the font's tables:
// the same file with its tables changed, read by both.
TEST(TrueTypeFont, VerticalMetricsAreTheFontEngines) {
  StartQt();
  const std::string original = ReadFile(RegularFile());
  const std::size_t hhea = TableAt(original, "hhea").first;
  const std::size_t os2 = TableAt(original, "OS/2").first;
  struct Case {
    const char* name;
    std::uint16_t hhea_ascender, hhea_descender, fs_selection, typo_ascender, typo_descender,
        win_ascent, win_descent;
  };
  for (const Case& c : {
           Case{"all differ", 1900, std::uint16_t(-400), 0x40, 1500, std::uint16_t(-500), 1700,
                600},
           Case{"typo metrics wanted", 1900, std::uint16_t(-400), 0xC0, 1500, std::uint16_t(-500),
                1700, 600},
           Case{"no header values", 0, 0, 0x40, 1500, std::uint16_t(-500), 1700, 600},
           Case{"only windows values", 0, 0, 0x40, 0, 0, 1700, 600},
           Case{"no windows values", 1900, std::uint16_t(-400), 0x40, 1500, std::uint16_t(-500), 0,
                0},
           Case{"only typographic values", 0, 0, 0x40, 1500, std::uint16_t(-500), 0, 0},
       }) {
    SCOPED_TRACE(c.name);
    std::string font = original;
    SetU16(font, hhea + 4, c.hhea_ascender);
    SetU16(font, hhea + 6, c.hhea_descender);
    SetU16(font, os2 + 62, c.fs_selection);
    SetU16(font, os2 + 68, c.typo_ascender);
    SetU16(font, os2 + 70, c.typo_descender);
    SetU16(font, os2 + 74, c.win_ascent);
    SetU16(font, os2 + 76, c.win_descent);
    const QRawFont raw(QByteArray(font.data(), font.size()), kEmPixels);
    ASSERT_TRUE(raw.isValid());
    const TrueTypeFont parsed = TrueTypeFont::Parse(font);
    EXPECT_EQ(parsed.ascent(), raw.ascent());
    EXPECT_EQ(parsed.descent(), raw.descent());
  }
}

// The glyphs a composite glyph is made of, read by flags.
std::vector<int> Components(std::string_view glyph) {
  std::vector<int> parts;
  if (glyph.empty() || std::int16_t(U16(glyph, 0)) >= 0) return parts;
  std::size_t at = 10;
  for (int flags = 0x20; flags & 0x20;) {
    flags = U16(glyph, at);
    parts.push_back(U16(glyph, at + 2));
    at += 4 + (flags & 0x01 ? 4 : 2) + (flags & 0x08 ? 2 : 0) + (flags & 0x40 ? 4 : 0) +
          (flags & 0x80 ? 8 : 0);
  }
  return parts;
}

TEST(TrueTypeFont, SubsetKeepsTheWantedOutlinesAndTheirParts) {
  StartQt();
  const std::string original = ReadFile(RegularFile());
  const TrueTypeFont font = TrueTypeFont::Parse(original);
  std::vector<std::uint16_t> wanted;
  for (char32_t c : std::u32string(U"AÃçéÇ€1 ")) wanted.push_back(font.GlyphFor(c));
  // The accented letters are composites: their parts must come along.
  std::set<int> kept{0};
  int composites = 0;
  for (std::uint16_t g : wanted) {
    kept.insert(g);
    const std::vector<int> parts = Components(GlyphBytes(original, g));
    composites += !parts.empty();
    for (int part : parts) {
      EXPECT_TRUE(Components(GlyphBytes(original, part)).empty()) << part;
      kept.insert(part);
    }
  }
  ASSERT_GE(composites, 3);

  const std::string subset = font.Subset(wanted);
  EXPECT_LT(subset.size(), original.size() / 10);
  const TrueTypeFont reread = TrueTypeFont::Parse(subset);
  // Numbers end with the last glyph kept.
  ASSERT_EQ(reread.glyph_count(), *kept.rbegin() + 1);
  EXPECT_EQ(reread.units_per_em(), font.units_per_em());
  EXPECT_EQ(reread.ascent(), font.ascent());
  for (int g = 0; g < reread.glyph_count(); ++g) {
    EXPECT_EQ(reread.Advance(g), font.Advance(g)) << g;
    const std::string_view mine = GlyphBytes(subset, g);
    if (!kept.count(g)) {
      EXPECT_TRUE(mine.empty()) << g;
      continue;
    }
    // Outlines keep their bytes; only padding to four bytes may follow.
    const std::string_view theirs = GlyphBytes(original, g);
    EXPECT_EQ(mine.substr(0, theirs.size()), theirs) << g;
    EXPECT_EQ(mine.size(), (theirs.size() + 3) / 4 * 4) << g;
    EXPECT_EQ(mine.substr(theirs.size()).find_first_not_of('\0'), std::string_view::npos) << g;
  }

  // The file's structure: directory fields, sorted aligned tables, sums.
  const int count = U16(subset, 4);
  std::set<std::string> tags;
  int power = 1;
  while (power * 2 <= count) power *= 2;
  EXPECT_EQ(U16(subset, 6), 16 * power);
  EXPECT_EQ(1 << U16(subset, 8), power);
  EXPECT_EQ(U16(subset, 10), 16 * count - 16 * power);
  std::uint32_t file_sum = 0;
  for (std::size_t i = 0; i < subset.size(); i += 4) file_sum += U32(subset, i);
  EXPECT_EQ(subset.size() % 4, 0u);
  EXPECT_EQ(file_sum, 0xB1B0AFBAu);
  std::string previous;
  for (int i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    const std::string tag = subset.substr(record, 4);
    EXPECT_LT(previous, tag);
    previous = tag;
    tags.insert(tag);
    const std::size_t offset = U32(subset, record + 8);
    EXPECT_EQ(offset % 4, 0u) << tag;
    std::string table = subset.substr(offset, (U32(subset, record + 12) + 3) / 4 * 4);
    if (tag == "head") table.replace(8, 4, 4, '\0');
    std::uint32_t sum = 0;
    for (std::size_t k = 0; k < table.size(); k += 4) sum += U32(table, k);
    EXPECT_EQ(U32(subset, record + 4), sum) << tag;
    if (tag == "maxp" || tag == "hhea") {
      // Only the glyph count and the count of full metrics change.
      std::string theirs(Table(original, tag));
      const std::string mine(Table(subset, tag));
      const std::size_t at = tag == "maxp" ? 4 : 34;
      theirs.replace(at, 2, mine.substr(at, 2));
      EXPECT_EQ(mine, theirs) << tag;
    } else if (tag == "hmtx") {
      // The metrics of the glyphs up to the last one kept.
      const std::string_view mine = Table(subset, tag);
      EXPECT_EQ(mine, Table(original, tag).substr(0, mine.size()));
    } else if (tag != "loca" && tag != "glyf" && tag != "head") {
      EXPECT_EQ(Table(subset, tag), Table(original, tag)) << tag;
    }
  }
  EXPECT_EQ(tags, (std::set<std::string>{"cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca",
                                         "maxp", "prep"}));
  EXPECT_EQ(U16(Table(subset, "head"), 50), 1);

  // The font engine draws the kept glyphs as the whole font draws them.
  const QRawFont whole(QByteArray(original.data(), original.size()), kEmPixels);
  const QRawFont part(QByteArray(subset.data(), subset.size()), kEmPixels);
  ASSERT_TRUE(part.isValid());
  for (std::uint16_t g : wanted) {
    EXPECT_EQ(part.pathForGlyph(g), whole.pathForGlyph(g)) << g;
    EXPECT_FALSE(part.pathForGlyph(g).isEmpty() && g != font.GlyphFor(U' ')) << g;
  }
}

// The font's glyph locations are long ones.
void PutLoca(std::string& font, std::size_t loca, int glyph, std::uint32_t offset) {
  SetU16(font, loca + 4 * glyph, offset >> 16);
  SetU16(font, loca + 4 * glyph + 2, offset & 0xFFFF);
}

// A composite glyph of the font with its first part's glyph number changed.
std::string WithFirstPart(std::string font, int glyph, int part) {
  const auto [glyf, length] = TableAt(font, "glyf");
  const std::string_view data = GlyphBytes(font, glyph);
  SetU16(font, glyf + (data.data() - Table(font, "glyf").data()) + 12, part);
  return font;
}

TEST(TrueTypeFont, CompositesNamingThemselvesOrMissingGlyphs) {
  const std::string original = ReadFile(RegularFile());
  const TrueTypeFont font = TrueTypeFont::Parse(original);
  const std::uint16_t a_tilde = font.GlyphFor(U'Ã');
  ASSERT_FALSE(Components(GlyphBytes(original, a_tilde)).empty());

  const TrueTypeFont cycle = TrueTypeFont::Parse(WithFirstPart(original, a_tilde, a_tilde));
  const std::string subset = cycle.Subset({a_tilde});
  EXPECT_EQ(GlyphBytes(subset, a_tilde).substr(0, 12), GlyphBytes(original, a_tilde).substr(0, 12));

  const TrueTypeFont missing = TrueTypeFont::Parse(WithFirstPart(original, a_tilde, 60000));
  try {
    missing.Subset({a_tilde});
    ADD_FAILURE() << "no error";
  } catch (const FontError& e) {
    EXPECT_EQ(std::string(e.what()), "glyph " + std::to_string(a_tilde) +
                                         " is made of glyph 60000, which the font does not have");
  }
  std::string cut = original;
  const std::size_t loca = TableAt(original, "loca").first;
  PutLoca(cut, loca, a_tilde + 1, U32(original, loca + 4 * a_tilde) + 12);
  try {
    TrueTypeFont::Parse(cut).Subset({a_tilde});
    ADD_FAILURE() << "no error";
  } catch (const FontError& e) {
    EXPECT_EQ(std::string(e.what()), "font file is cut short: glyph " + std::to_string(a_tilde) +
                                         " needs 14 bytes, has 12");
  }
  // Glyph numbers beyond the font are left out, not read.
  EXPECT_EQ(TrueTypeFont::Parse(font.Subset({60000})).glyph_count(), 1);
}

TEST(TrueTypeFont, RejectsDamagedFiles) {
  const std::string original = ReadFile(RegularFile());
  const std::size_t head = TableAt(original, "head").first;
  const std::size_t maxp = TableAt(original, "maxp").first;
  const std::size_t hhea = TableAt(original, "hhea").first;
  const std::size_t loca = TableAt(original, "loca").first;
  const std::size_t glyf_record = [&] {
    for (std::size_t r = 12;; r += 16) {
      if (original.substr(r, 4) == "glyf") return r;
    }
  }();
  // The numbers of the installed file's own glyf table (builds of the same
  // font version differ in them).
  const auto [glyf_offset, glyf_length] = TableAt(original, "glyf");
  const auto patched = [&](std::size_t at, std::uint32_t value, int bytes = 2) {
    std::string font = original;
    if (bytes == 4) SetU16(font, at, value >> 16), at += 2;
    SetU16(font, at, value & 0xFFFF);
    return font;
  };
  std::mt19937 random(7);
  std::string noise(4000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string noise_with_version = noise;
  noise_with_version.replace(0, 4, std::string("\0\1\0\0", 4));
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;  // what the message begins with
  };
  std::vector<Case> cases = {
      {"empty", "", "font file is cut short: table directory needs 4 bytes, has 0"},
      {"noise", noise, "not a TrueType font file"},
      {"noise after a version", noise_with_version, ""},
      {"PostScript outlines", "OTTO" + original.substr(4),
       "font has PostScript outlines, not TrueType ones"},
      {"cut in the directory", original.substr(0, 20),
       "font file is cut short: table directory needs 24 bytes, has 20"},
      {"table past the end", patched(glyf_record + 8, 0xFFFFFFF0, 4),
       "font table 'glyf' lies outside the file (offset 4294967280, length " +
           std::to_string(glyf_length) + ", file " + std::to_string(original.size()) + " bytes)"},
      {"table length past the end", patched(glyf_record + 12, 0xFFFFFFFF, 4),
       "font table 'glyf' lies outside the file (offset " + std::to_string(glyf_offset) +
           ", length 4294967295"},
      {"no glyphs", patched(maxp + 4, 0), "font has no glyphs"},
      {"no horizontal metrics", patched(hhea + 34, 0), "font has 0 horizontal metrics for"},
      {"wrong magic", patched(head + 12, 0), "font 'head' table is damaged (wrong magic)"},
      {"no units per em", patched(head + 18, 0), "font has 0 units per em, not 16 to 16384"},
      {"glyph beyond its table", patched(loca + 4 * 3, 0x7FFFFFFF, 4),
       "font 'loca' table places glyph 3 outside the 'glyf' table"},
      {"glyphs out of order", patched(loca + 4 * 10, 0, 4),
       "font 'loca' table places glyph 10 outside the 'glyf' table"},
  };
  for (int k = 0; k < 16; ++k) {
    cases.push_back(
        {"cut at " + std::to_string(k) + "/16", original.substr(0, original.size() * k / 16), ""});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TrueTypeFont::Parse(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const FontError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
    }
  }
  const std::filesystem::path empty = std::filesystem::temp_directory_path() /
                                      ("danfe-empty-" + std::to_string(::getpid()) + ".ttf");
  { std::ofstream{empty}; }
  const std::string folder = std::filesystem::temp_directory_path().string();
  for (const auto& [path, message] : std::vector<std::pair<std::string, std::string>>{
           {"/nonexistent/font.ttf",
            "cannot read font file /nonexistent/font.ttf: No such file or directory"},
           {folder, "cannot read font file " + folder + ": Is a directory"},
           {empty.string(), empty.string() + ": font file is cut short"},
       }) {
    try {
      TrueTypeFont::Load(path);
      ADD_FAILURE() << "no error: " << path;
    } catch (const FontError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
    }
  }
  std::filesystem::remove(empty);
}

// In a process of its own, since the lookup loads fontconfig's configuration
// once: copies of the installed faces in FOLDER under a fresh font folder, a
// configuration that names only that folder and keeps the system's rules
// (the Times New Roman alias), and the lookup must find the copies. Exits 0
// when it does.
[[noreturn]] void LookUpFacesIn(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("danfe-fonts-" + std::to_string(::getpid()));
  const fs::path faces = root / "usr/share/fonts" / folder;
  fs::create_directories(faces);
  const std::map<bool, std::string> installed = {
      {false, FontconfigFile("Liberation Serif:regular")},
      {true, FontconfigFile("Liberation Serif:bold")}};
  for (const auto& [bold, file] : installed) fs::copy_file(file, faces / fs::path(file).filename());
  std::ofstream(root / "fonts.conf")
      << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << faces.string() << "</dir>\n<cachedir>"
      << (root / "cache").string()
      << "</cachedir>\n<include ignore_missing=\"yes\">"
         "/etc/fonts/conf.d</include>\n</fontconfig>\n";
  setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
  int status = 0;
  for (const auto& [bold, file] : installed) {
    const std::string found = FontFilePath({.bold = bold}, {});
    if (found != (faces / fs::path(file).filename()).string()) {
      std::fprintf(stderr, "found %s in place of the copy of %s\n", found.c_str(), file.c_str());
      status = 1;
    }
  }
  fs::remove_all(root);
  std::exit(status);
}

// Where the package's folders do not have them, the lookup takes the faces
// wherever fontconfig has them, in Debian 12's folder for Liberation 2 as in
// Debian 13's.
TEST(FontFilePath, FindsTheFacesInEitherReleasesFolder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* folder : {"truetype/liberation2", "truetype/liberation"}) {
    SCOPED_TRACE(folder);
    EXPECT_EXIT(LookUpFacesIn(folder), testing::ExitedWithCode(0), "");
  }
}

// The sheets' own font comes from the first folder that has its file, with
// no fontconfig configuration read; other families still go to fontconfig.
TEST(FontFilePath, TakesTheSheetsFontFromThePackagesFolders) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("danfe-folders-" + std::to_string(::getpid()));
  const fs::path empty = root / "empty";
  const fs::path second = root / "second";
  fs::create_directories(empty);
  fs::create_directories(second);
  // A folder in place of the file is no font file.
  fs::create_directories(empty / "LiberationSerif-Bold.ttf");
  std::ofstream(second / "LiberationSerif-Regular.ttf") << "x";
  std::ofstream(second / "LiberationSerif-Bold.ttf") << "x";
  const std::vector<std::string> folders = {empty.string(), second.string()};
  struct Case {
    report::FontSpec font;
    std::string file;
  };
  for (const Case& c :
       {Case{{}, (second / "LiberationSerif-Regular.ttf").string()},
        Case{{.bold = true}, (second / "LiberationSerif-Bold.ttf").string()},
        Case{{.name = "Liberation Serif"}, (second / "LiberationSerif-Regular.ttf").string()},
        Case{{.name = "Liberation Sans"}, FontconfigFile("Liberation Sans:regular")}}) {
    EXPECT_EQ(FontFilePath(c.font, folders), c.file) << c.font.name;
  }
  // None of the folders has it: fontconfig's file.
  EXPECT_EQ(FontFilePath({}, {empty.string()}), FontconfigFile("Liberation Serif:regular"));
  fs::remove_all(root);
}

TEST(FontFilePath, RefusesFontsWithoutTrueTypeOutlines) {
  const std::string cff = FontconfigFile("P052:regular");
  if (cff.empty()) GTEST_SKIP() << "no P052 font";
  ASSERT_EQ(std::filesystem::path(cff).extension(), ".otf");
  for (const auto& [call, message] : std::vector<std::pair<std::function<void()>, std::string>>{
           {[] { FontFilePath({.name = "P052"}); },
            "the font file found for P052 is not a TrueType font: " + cff},
           {[&] { TrueTypeFont::Load(cff); },
            cff + ": font has PostScript outlines, not TrueType ones"},
       }) {
    try {
      call();
      ADD_FAILURE() << "no error: " << message;
    } catch (const FontError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace platform
