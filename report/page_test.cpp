/*
 * Tests unit conversions, locale-free number formatting and the one-line dump of every page item
 * kind, including how text is escaped.
 */
#include "report/page.h"

#include <gtest/gtest.h>

#include <utility>

#include "report/units.h"

namespace report {
namespace {

TEST(Units, ConvertsDesignSizes) {
  // Mm is ten tenths per millimetre; Rnd turns 540.5 into 541.
  EXPECT_DOUBLE_EQ(Mm(54.05).value(), 540.5);
  EXPECT_EQ(Rnd(Mm(54.05)), 541);
  EXPECT_EQ(Rnd(Mm(18.14)), 181);
  // Px(1) is about 1.8899 tenths, so Px(286), just over 540.5, rounds to 541.
  EXPECT_NEAR(Px(3).value(), 5.6696, 1e-4);
  EXPECT_NEAR(Px(1).value(), 1.8899, 1e-4);
  EXPECT_EQ(Rnd(Px(23)), 43);
  EXPECT_EQ(Rnd(Px(286)), 541);
  EXPECT_NEAR(Px(280).value(), 529.17, 0.005);
  EXPECT_NEAR(kPicturePixel.value(), 2.6458, 1e-4);
}

TEST(Units, FormatsWithoutTheLocale) {
  const std::pair<double, const char*> cases[] = {
      {1562, "1562"}, {30.2381, "30.24"}, {-0.5, "-0.5"}, {-0.001, "0"}, {0.1, "0.1"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(FormatTenths(Tenths(v)), text);
}

TEST(Page, DumpsOneLinePerItem) {
  MonoBitmap bits(478, 92);
  const Page page(
      1, {
             FillRect{MmBox(7, 6, 200, 18.14)},
             StrokeRect{MmBox(7, 6, 200, 15.1), PenStyle::kSolid},
             Line{Mm(7), Mm(22.8), Mm(207), Mm(22.8), PenStyle::kDashDotDot},
             TextRun{Mm(8.3), Mm(8.52), {.size = 6, .bold = true}, Tenths(42.125), "AÇÃO \"x\"\\"},
             TextRun{Mm(161), Mm(164), {.size = 6}, Mm(6.8), "45.265,35", 6.8 / 7.78},
             ImageItem{MmBox(125, 30, 126.47, 24.34), MmBox(125, 30, 70, 9), Picture(bits)},
         });
  // 18.14 mm gives 181.4 and Tenths(42.125) gives w=42.13; Ç and Ã come out as their code-page
  // escapes.
  EXPECT_EQ(page.Dump(),
            "fill 70 60 2000 181.4 #ffffff\n"
            "rect 70 60 2000 151 solid\n"
            "line 70 228 2070 228 dashdotdot\n"
            "text 83 85.2 \"Times New Roman\" 6 bold w=42.13 \"A\\xc7\\xc3O \\\"x\\\"\\\\\"\n"
            "text 1610 1640 \"Times New Roman\" 6 regular w=68 sx=0.8740 \"45.265,35\"\n"
            "image 1250 300 1264.7 243.4 clip 1250 300 700 90 mono 478x92\n");
}

// Text is dumped as the escaped Windows-1252 bytes the kept dumps were
// written in; characters beyond that code page by their code points.
TEST(Page, DumpsTextInTheCodePageOfTheKeptDumps) {
  struct Case {
    std::string text;
    std::string dumped;
  };
  const Case cases[] = {
      {"SÃO €‰ \t\u007f ÿ", R"("S\xc3O \x80\x89 \x09\x7f \xff")"},
      {"\u0081\u009d", R"("\x81\x9d")"},
      {"ő 日\U0001F600 \u0080", R"("\u{151} \u{65e5}\u{1f600} \u{80}")"},
      {"\xC7O", R"("\u{fffd}O")"},  // not UTF-8
  };
  for (const Case& c : cases) {
    // A default FontSpec gives the Times New Roman 10 regular prefix.
    const std::string line = Dump(TextRun{Tenths(1), Tenths(2), {}, Tenths(3), c.text});
    EXPECT_EQ(line, "text 1 2 \"Times New Roman\" 10 regular w=3 " + c.dumped) << c.text;
  }
}

}  // namespace
}  // namespace report
