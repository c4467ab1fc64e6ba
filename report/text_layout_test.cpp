#include "report/text_layout.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

#include "encoding/utf8.h"

namespace report {
namespace {

// 10 pt in the fixed test font: every character 10 tenths wide.
FaceMetrics Face() { return FixedFontMetrics().Measure({.size = 10}); }

// Each line's text; a condensed line adds its horizontal scale: "abc (x0.5)".
std::vector<std::string> Described(const std::vector<TextLine>& lines) {
  std::vector<std::string> out;
  for (const TextLine& line : lines) {
    EXPECT_DOUBLE_EQ(line.width.value(),
                     10.0 * encoding::CodePointCount(line.text) * line.horizontal_scale)
        << line.text;
    out.push_back(line.indent.value() != 0 ? "+" + FormatTenths(line.indent) + " " + line.text
                                           : line.text);
    if (line.horizontal_scale != 1) {
      char scale[32];
      out.back() +=
          " (x" +
          std::string(scale,
                      std::to_chars(scale, scale + sizeof scale, line.horizontal_scale).ptr) +
          ")";
    }
  }
  return out;
}

std::vector<std::string> Lines(std::string_view text, double width, Wrap wrap) {
  return Described(LayoutText(text, Face(), Tenths(width), wrap));
}

struct Case {
  const char* text;
  double width;
  Wrap wrap;
  std::vector<std::string> lines;
};

TEST(LayoutText, BreaksCaptionsIntoLines) {
  const Case cases[] = {
      {"", 100, Wrap::kWordWrap, {}},
      {"", 100, Wrap::kNone, {}},
      // Carriage returns end pieces, line feeds vanish, a final CR adds nothing.
      {"ab\r\ncd", 100, Wrap::kNone, {"ab", "cd"}},
      {"ab\ncd", 100, Wrap::kNone, {"abcd"}},
      {"ab\r\r\ncd\r\n", 100, Wrap::kNone, {"ab", "", "cd"}},
      // Auto-size: never wrapped, however wide.
      {"a long caption", 30, Wrap::kNone, {"a long caption"}},
      // Words end after a space or a hyphen; the breaking space goes.
      {"one two three", 80, Wrap::kWordWrap, {"one two", "three"}},
      {"one two three", 70, Wrap::kWordWrap, {"one", "two", "three"}},
      {"alpha-beta gamma", 60, Wrap::kWordWrap, {"alpha-", "beta", "gamma"}},
      {"BC ICMS", 50, Wrap::kWordWrap, {"BC", "ICMS"}},
      {"exactly 10", 100, Wrap::kWordWrap, {"exactly 10"}},
      // A word wider than the box is condensed to the box's width on a line
      // of its own, whatever comes before or after it; none of it is lost.
      {"abcdefghij klm", 40, Wrap::kWordWrap, {"abcdefghij (x0.4)", "klm"}},
      {"xy abcdefghij", 40, Wrap::kWordWrap, {"xy", "abcdefghij (x0.4)"}},
      {"ab abcdefghijkl cd", 60, Wrap::kWordWrap, {"ab", "abcdefghijkl (x0.5)", "cd"}},
      {"abcdefghij", 5, Wrap::kWordWrap, {"abcdefghij (x0.05)"}},
      {"abcdefgh-ij", 45, Wrap::kWordWrap, {"abcdefgh- (x0.5)", "ij"}},
      {"45.265,35", 60, Wrap::kWordWrap, {"45.265,35 (x0.6666666666666666)"}},
      // Only its breaking space overflows: the space goes, the word is not
      // condensed.
      {"abcd efg", 40, Wrap::kWordWrap, {"abcd", "efg"}},
      // A box without width has no room for any word.
      {"abc de", 0, Wrap::kWordWrap, {""}},
      // Every piece wraps on its own.
      {"aa bb\r\ncc dd", 30, Wrap::kWordWrap, {"aa", "bb", "cc", "dd"}},
      // Without word wrap the overflowing word and the rest are dropped.
      {"one two three", 80, Wrap::kCut, {"one two "}},
      {"one abcdefghij", 40, Wrap::kCut, {"one "}},
      // ... but the line's first word is condensed like a wrapped one.
      {"abcdefghij klm", 40, Wrap::kCut, {"abcdefghij (x0.4)"}},
      // Widths and breaks count characters, not the bytes of their UTF-8.
      {"ação são", 40, Wrap::kWordWrap, {"ação", "são"}},
      {"ÇÃO-ÇÃO", 40, Wrap::kWordWrap, {"ÇÃO-", "ÇÃO"}},
      {"ççç", 30, Wrap::kWordWrap, {"ççç"}},
      {"çççç", 30, Wrap::kWordWrap, {"çççç (x0.75)"}},
      {"€ é 日本", 45, Wrap::kCut, {"€ é "}},
      {"日本 語", 20, Wrap::kWordWrap, {"日本", "語"}},
      // Bytes that are not UTF-8 are a character each, and nothing of them
      // is lost.
      {"\xC7\xC3O ab", 30, Wrap::kWordWrap, {"\xC7\xC3O", "ab"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(c.text, c.width, c.wrap), c.lines) << '"' << c.text << "\" " << c.width;
  }
}

TEST(LayoutText, MeasuresEveryCharacterWithItsOwnAdvance) {
  FaceMetrics face = Face();
  face.latin1[U'Ç'] = 25;
  face.beyond = [](char32_t c) { return c == U'€' ? 30 : 10; };
  const auto lines = LayoutText("ÇÇ €€ ab", face, Tenths(65), Wrap::kWordWrap);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "ÇÇ");
  EXPECT_DOUBLE_EQ(lines[0].width.value(), 50);
  EXPECT_EQ(lines[1].text, "€€");
  EXPECT_DOUBLE_EQ(lines[1].width.value(), 60);
  EXPECT_EQ(lines[2].text, "ab");
}

// Every character reaches the box: condensed as little as will do, wrapped
// into the lines the box holds, never below half width, and marked with an
// ellipsis only where even that is not enough.
TEST(FitText, KeepsEveryCharacterInsideTheBox) {
  struct FitCase {
    const char* text;
    double width;
    std::size_t max_lines;
    Wrap wrap;
    std::vector<std::string> lines;
    double first_line_indent = 0;
  };
  const FitCase cases[] = {
      // Whole as laid out: unchanged, a lone word below the floor included.
      {"one two", 100, 1, Wrap::kCut, {"one two"}},
      {"one two three", 70, 3, Wrap::kWordWrap, {"one", "two", "three"}},
      {"abcdefghij", 30, 1, Wrap::kWordWrap, {"abcdefghij (x0.3)"}},
      // One line: condensed to the width.
      {"abcdefghij", 80, 1, Wrap::kCut, {"abcdefghij (x0.8)"}},
      {"one two three", 100, 1, Wrap::kWordWrap, {"one two three (x0.7692307692307693)"}},
      // A cut line wraps where the box has a second line.
      {"aaaa bbbb cccc dddd",
       50,
       2,
       Wrap::kCut,
       {"aaaa bbbb (x0.5555555555555556)", "cccc dddd (x0.5555555555555556)"}},
      // Beyond the floor and the lines: an ellipsis where the text was cut.
      {"abcdefghijklmnopqrst uvw", 50, 1, Wrap::kCut, {"abcdefghi\u2026 (x0.5)"}},
      {"aaaa bbbb cccc dddd eeee", 25, 2, Wrap::kWordWrap, {"aaaa (x0.625)", "bbbb\u2026 (x0.5)"}},
      {"ab\r\ncd\r\nef", 100, 2, Wrap::kWordWrap, {"ab", "cd\u2026"}},
      // Auto-size: each piece one line, condensed or cut.
      {"abcdefghij", 80, 5, Wrap::kNone, {"abcdefghij (x0.8)"}},
      {"abcdefghijklmnopqrstuvwxyz", 50, 5, Wrap::kNone, {"abcdefghi\u2026 (x0.5)"}},
      // Beside a caption: the first line is narrower and carries its indent.
      {"aaaa bbbb cccc", 100, 2, Wrap::kWordWrap, {"+40 aaaa", "bbbb cccc"}, 40},
      {"aaaa bbbb cccc",
       50,
       2,
       Wrap::kCut,
       {"+20 aaaa (x0.75)", "bbbb cccc (x0.5555555555555556)"},
       20},
      // A first word too wide for the first line but not for the next one
      // leaves the first line empty rather than squeeze into it.
      {"abcdefgh ij", 90, 2, Wrap::kWordWrap, {"+30 ", "abcdefgh ij (x0.8181818181818182)"}, 30},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(
        Described(FitText(c.text, Face(),
                          {Tenths(c.width), c.max_lines, Tenths(c.first_line_indent)}, c.wrap)),
        c.lines)
        << '"' << c.text << "\" " << c.width << " x" << c.max_lines;
  }
}

}  // namespace
}  // namespace report
