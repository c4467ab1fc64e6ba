#include "platform/print/paper_fit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

using report::Tenths;

// Papers as libcups gives them, in hundredths of a millimetre: size, then
// the left, right, top and bottom margins.
Paper Hundredths(int width, int length, int left, int right, int top, int bottom) {
  return {Tenths(width / 10.0), Tenths(length / 10.0), Tenths(left / 10.0),
          Tenths(right / 10.0), Tenths(top / 10.0),    Tenths(bottom / 10.0)};
}

// The sheets' ink: the frames from 7.0 to 207.0 mm across, 6.0 to 290.2 mm
// down an A4 page.
const report::Box kInk = report::MmBox(7.0, 6.0, 200.0, 284.2);
const Tenths kA4Width = report::Mm(210);
const Tenths kA4Length = report::Mm(297);

TEST(FitOnPaper, MovesOrShrinksOnlyAsMuchAsThePrinterNeeds) {
  struct Case {
    std::string printer;
    Paper paper;
    std::optional<Placement> placement;
  };
  const Case cases[] = {
      // A PDF printer prints to the edge; 2.8 mm side margins leave the
      // frames 0.08 mm: the pages go as they are.
      {"PDF printer", Hundredths(20990, 29704, 0, 0, 0, 0), std::nullopt},
      {"Brother HL-L2320D, A4", Hundredths(20990, 29704, 282, 282, 564, 282), std::nullopt},
      // 4.2 mm all round: 1.33 mm to the left, no shrinking.
      {"Generic PostScript, A4", Hundredths(20990, 29704, 423, 423, 423, 423),
       Placement{kA4Width, kA4Length, 1, Tenths(-13.3), Tenths(0)}},
      // 197.4 mm across for 200 mm: 98.68 %, centred across, the top kept.
      {"HP LaserJet P2035n, A4", Hundredths(21006, 29693, 635, 635, 494, 494),
       Placement{kA4Width, kA4Length, 0.9868, Tenths(-5.576), Tenths(0.792)}},
      // 279.5 mm down for 284.2 mm: 98.34 %, centred down, the left kept.
      {"HP DeskJet 2130, A4", Hundredths(21006, 29693, 296, 296, 296, 1448),
       Placement{kA4Width, kA4Length, 2794.9 / 2842, Tenths(1.16006), Tenths(-28.70564)}},
      // Another paper is the sheet: shorter, so shrunk and centred down.
      {"Generic PostScript, Letter", Hundredths(21590, 27940, 423, 423, 423, 423),
       Placement{report::Mm(215.9), report::Mm(279.4), 2709.4 / 2842, Tenths(3.26597),
                 Tenths(-14.90063)}},
      // A larger paper: never enlarged, the top-left corner kept.
      {"Generic PostScript, A3", Hundredths(29704, 42016, 423, 423, 423, 423),
       Placement{report::Mm(297.04), report::Mm(420.16), 1, Tenths(0), Tenths(0)}},
      // Margins that leave nothing are no answer.
      {"margins wider than the paper", Hundredths(20990, 29704, 12000, 12000, 0, 0), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    const std::optional<Placement> placement = FitOnPaper(kInk, kA4Width, kA4Length, c.paper);
    ASSERT_EQ(placement.has_value(), c.placement.has_value());
    if (!placement) continue;
    EXPECT_NEAR(placement->sheet_width.value(), c.placement->sheet_width.value(), 1e-9);
    EXPECT_NEAR(placement->sheet_height.value(), c.placement->sheet_height.value(), 1e-9);
    EXPECT_NEAR(placement->scale, c.placement->scale, 1e-5);
    EXPECT_NEAR(placement->dx.value(), c.placement->dx.value(), 1e-3);
    EXPECT_NEAR(placement->dy.value(), c.placement->dy.value(), 1e-3);
    // Wherever it went, the ink lies in the printable area, from the
    // sheet's bottom-left corner as the printer lays it.
    const double left = kInk.left.value() * placement->scale + placement->dx.value();
    const double top = kInk.top.value() * placement->scale + placement->dy.value();
    const double right = kInk.right().value() * placement->scale + placement->dx.value();
    const double bottom = kInk.bottom().value() * placement->scale + placement->dy.value();
    const Tenths sheet = placement->sheet_height;
    EXPECT_GE(left, c.paper.left.value() - 1e-9);
    EXPECT_LE(right, (c.paper.width - c.paper.right).value() + 1e-9);
    EXPECT_GE(top, (sheet - c.paper.length + c.paper.top).value() - 1e-9);
    EXPECT_LE(bottom, (sheet - c.paper.bottom).value() + 1e-9);
  }
}

TEST(FitOnPaper, ShrinksByTheTighterDirectionAndCentresOnlyThatOne) {
  // Tight both ways: across 190 mm for 200, down 269 mm for 284.2; the
  // vertical factor is the smaller, so the ink is centred down and moved
  // the least across.
  const Paper paper = Hundredths(21000, 29700, 1000, 1000, 1400, 1400);
  const std::optional<Placement> placement = FitOnPaper(kInk, kA4Width, kA4Length, paper);
  ASSERT_TRUE(placement);
  const double scale = 2690 / 2842.0;
  EXPECT_NEAR(placement->scale, scale, 1e-12);
  EXPECT_NEAR(kInk.top.value() * scale + placement->dy.value(), 140, 1e-9);
  EXPECT_NEAR(kInk.left.value() * scale + placement->dx.value(), 100, 1e-9);
  // A small mark needs no shrinking, only the move into the area.
  const std::optional<Placement> mark =
      FitOnPaper(report::MmBox(1, 1, 2, 2), kA4Width, kA4Length, paper);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->scale, 1);
  EXPECT_NEAR(mark->dx.value(), 90, 1e-9);
  EXPECT_NEAR(mark->dy.value(), 130, 1e-9);
}

}  // namespace
}  // namespace platform
