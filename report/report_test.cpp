/*
 * Tests full report passes, mostly over the shared test layout and a few one-band reports built
 * inline. The tests check pagination, page numbering across repeated passes, before-print
 * handlers, disabled bands and elements, and text layout: auto-size, condensing, cutting, overflow
 * cells and rows that stretch onto the next page. They also check shapes, images, lookup errors
 * and band checks. The helpers read a Page's items: BandTops finds where a band was placed from
 * the white fill that starts it, and Texts and FindText find the text runs. Positions are compared
 * in whole tenths of a millimetre, rounded with Rnd.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_layout.h"

namespace report {
namespace {

using testing::MakeRows;
using testing::MakeTestLayout;
using testing::TableDataSource;

// Every test measures text with FixedFontMetrics, so expected widths come from byte counts. At 6
// pt a byte is 6 tenths and at 10 pt it is 10, as the comments below work out.
std::shared_ptr<const FontMetrics> Fixed() { return std::make_shared<FixedFontMetrics>(); }

// The tops of a band's white fills on a page, in whole tenths: every placed
// band starts with one the size of the band.
std::vector<long> BandTops(const Page& page, const Band& band) {
  // A fill counts as a band's only if its width and height equal the band's own. A row that grows
  // still starts with a fill of the band's design height, which is how the stretching tests find
  // its top.
  std::vector<long> tops;
  for (const PageItem& item : page.items()) {
    const auto* fill = std::get_if<FillRect>(&item);
    if (fill && fill->box.width == band.width() && fill->box.height == band.height()) {
      // Rounding to whole tenths lets positions such as 1562 be compared exactly as integers.
      tops.push_back(static_cast<long>(Rnd(fill->box.top)));
    }
  }
  return tops;
}

std::vector<std::string> Texts(const Page& page) {
  // Runs are collected in drawing order, so counting a text also counts how often it was drawn.
  std::vector<std::string> texts;
  for (const PageItem& item : page.items()) {
    if (const auto* t = std::get_if<TextRun>(&item)) texts.push_back(t->text);
  }
  return texts;
}

// Returns the first run whose text is exactly `bytes`. It returns nullptr when there is none,
// which tests use to assert that a text is absent.
const TextRun* FindText(const Page& page, std::string_view bytes) {
  for (const PageItem& item : page.items()) {
    const auto* t = std::get_if<TextRun>(&item);
    if (t && t->text == bytes) return t;
  }
  return nullptr;
}

// `rows` is the row count and `short_heading` goes to MakeTestLayout. `rows_per_page` is the
// expected detail count of each page, and the last two fields are the top of the first detail row
// on page 1 and on later pages.
struct PaginationCase {
  int rows;
  bool short_heading;
  std::vector<int> rows_per_page;
  long first_row_page1;
  long first_row_later;
};

class Pagination : public ::testing::TestWithParam<PaginationCase> {};

// Page 1 stacks Title, Header, Recipient and Heading. Later pages have only Header and Heading, so
// the heading moves from 1519 up to 601.
TEST_P(Pagination, PlacesBandsAndBreaksPages) {
  const PaginationCase& c = GetParam();
  auto layout = MakeTestLayout(Fixed(), c.short_heading);
  Report& r = *layout->report;
  auto rows = MakeRows(c.rows);
  r.set_data_source(rows.get());

  const Document doc = r.Run();
  ASSERT_EQ(doc.pages.size(), c.rows_per_page.size());
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    const Page& page = doc.pages[p];
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_EQ(page.number(), static_cast<int>(p + 1));
    // Detail rows start right below the heading: 1519 + 43 = 1562 with the normal heading, and
    // 1519 + 6 = 1525 with the short one.
    const long heading_height = Rnd(r.band("Heading").height());
    if (p == 0) {
      EXPECT_EQ(BandTops(page, r.band("Title")), std::vector<long>{60});
      EXPECT_EQ(BandTops(page, r.band("Header")), std::vector<long>{241});
      EXPECT_EQ(BandTops(page, r.band("Recipient")), std::vector<long>{782});
      EXPECT_EQ(BandTops(page, r.band("Heading")), std::vector<long>{1519});
    } else {
      EXPECT_TRUE(BandTops(page, r.band("Title")).empty());
      EXPECT_EQ(BandTops(page, r.band("Header")), std::vector<long>{60});
      EXPECT_TRUE(BandTops(page, r.band("Recipient")).empty());
      EXPECT_EQ(BandTops(page, r.band("Heading")), std::vector<long>{601});
    }
    const std::vector<long> details = BandTops(page, r.band("Detail"));
    ASSERT_EQ(details.size(), static_cast<size_t>(c.rows_per_page[p]));
    const long first = p == 0 ? c.first_row_page1 : c.first_row_later;
    EXPECT_EQ(first, (p == 0 ? 1519 : 601) + heading_height);
    // Detail rows follow each other with no gap, 30 tenths apart.
    for (size_t i = 0; i < details.size(); ++i) EXPECT_EQ(details[i], first + 30 * long(i));
    // The footer sits at 2381 on every page, and a row needs 30 tenths of room above it. Page 1
    // takes rows at 1562 + 30k while 2381 - y >= 30, so k runs 0..26 and holds 27 rows. Later
    // pages start at 644, so k runs 0..56 and holds 57 rows.
    EXPECT_EQ(BandTops(page, r.band("Footer")), std::vector<long>{2381});
    EXPECT_NE(FindText(page, "FL " + std::to_string(p + 1)), nullptr);
  }
}

// The counts sit at page capacity: 27 then 57 rows with the normal heading, and 28 then 59 with
// the short one (1525 + 30·27 = 2335 and 607 + 30·58 = 2347). One row more opens another page.
INSTANTIATE_TEST_SUITE_P(Rows, Pagination,
                         ::testing::Values(PaginationCase{25, false, {25}, 1562, 644},
                                           PaginationCase{27, false, {27}, 1562, 644},
                                           PaginationCase{28, false, {27, 1}, 1562, 644},
                                           PaginationCase{84, false, {27, 57}, 1562, 644},
                                           PaginationCase{85, false, {27, 57, 1}, 1562, 644},
                                           PaginationCase{28, true, {28}, 1525, 607},
                                           PaginationCase{29, true, {28, 1}, 1525, 607},
                                           PaginationCase{87, true, {28, 59}, 1525, 607},
                                           PaginationCase{88, true, {28, 59, 1}, 1525, 607}));

// Row 25 starts at 1562 + 30·24 = 2286, and row 27 starts at 1562 + 30·26.
TEST(Report, LastRowOfOnePageEndsAboveTheFooter) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(27);
  r.set_data_source(rows.get());
  const Document doc = r.Run();
  const std::vector<long> tops = BandTops(doc.pages[0], r.band("Detail"));
  EXPECT_EQ(tops[24] + 30, 2312);  // row 25 ends at 231.2 mm
  EXPECT_EQ(tops[26], 2342);       // row 27 starts at 234.2 mm
}

// With no rows a pass makes no page at all, not even one of headers and footer, and no band's
// handler runs.
TEST(Report, EmptyTableGivesNoPage) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(0);
  r.set_data_source(rows.get());
  EXPECT_TRUE(r.Run().pages.empty());
  EXPECT_EQ(layout->recipient_handler_runs, 0);
}

// Both passes run on the same Report, so the second must show that page numbers and row state
// start over. Its pages must dump byte for byte like the first pass's.
TEST(Report, EveryPassNumbersItsPagesFromOne) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(85);
  r.set_data_source(rows.get());
  const Document first = r.Run();
  const Document second = r.Run();
  ASSERT_EQ(second.pages.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(second.pages[p].number(), p + 1);
    EXPECT_NE(FindText(second.pages[p], "FL " + std::to_string(p + 1)), nullptr);
    EXPECT_EQ(first.pages[p].Dump(), second.pages[p].Dump());
  }
  // The recipient handler runs on every page of both passes.
  EXPECT_EQ(layout->recipient_handler_runs, 6);
}

// A disabled band is skipped without calling its before_print. The heading, which this test's name
// calls its child, still prints.
TEST(Report, DisabledBandRunsNoHandlerAndItsChildStillPrints) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(3);
  r.set_data_source(rows.get());
  r.band("Recipient").set_enabled(false);
  const Document doc = r.Run();
  EXPECT_EQ(layout->recipient_handler_runs, 0);
  // The heading follows the column header directly, as on later pages.
  EXPECT_EQ(BandTops(doc.pages[0], r.band("Heading")), std::vector<long>{782});
  // 782 + 43, the heading's height, as on page 1 normally.
  EXPECT_EQ(BandTops(doc.pages[0], r.band("Detail")).front(), 825);
}

// With the footer disabled, detail rows use the room down to 2910 instead of stopping above 2381,
// and no footer fill is drawn.
TEST(Report, DisabledFooterTakesNoReserve) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(100);
  r.set_data_source(rows.get());
  r.band("Footer").set_enabled(false);
  const Document doc = r.Run();
  // Rows start at 1562 + 30k while rnd(2910 - y) >= 30: k up to 43.
  EXPECT_EQ(BandTops(doc.pages[0], r.band("Detail")).size(), 44u);
  EXPECT_TRUE(BandTops(doc.pages[0], r.band("Footer")).empty());
}

// The design box spans 1300..1540, so its centre is at 1420. "1.234,5678" is 10 bytes × 9.6 = 96
// wide, and the box keeps its left edge, its right edge or its centre as the alignment says.
TEST(Report, AutoSizeKeepsTheEdgeOfItsAlignment) {
  struct Case {
    Align align;
    double left_after;  // design box 1300..1540, 8 pt bold: 9.6 tenths a byte
  };
  for (const Case& c : {Case{Align::kLeft, 1300}, Case{Align::kRight, 1540 - 96},
                        Case{Align::kCenter, 1420 - 48}}) {
    Report r({}, Fixed());
    r.AddBand({.name = "Title",
               .kind = BandKind::kTitle,
               .height = Tenths(100),
               .elements = {LabelDesign{.name = "Total",
                                        .box = MmBox(130, 10.5, 24, 3.4),
                                        .alignment = c.align,
                                        .auto_size = true,
                                        .transparent = true,
                                        .font = {.size = 8, .bold = true}}}});
    Label& total = r.label("Total");
    // An empty caption shrinks an auto-size box to zero width; the expected lefts below show that
    // the kept edge still holds.
    total.SetCaption("");
    EXPECT_DOUBLE_EQ(total.box().width.value(), 0);
    total.SetCaption("1.234,5678");
    EXPECT_DOUBLE_EQ(total.box().left.value(), c.left_after);
    EXPECT_DOUBLE_EQ(total.box().width.value(), 96);
    // A shorter text later still grows from the same edge.
    total.SetCaption("12,34");
    const double expected = c.align == Align::kRight  ? 1540 - 48
                            : c.align == Align::kLeft ? 1300
                                                      : 1420 - 24;
    EXPECT_DOUBLE_EQ(total.box().left.value(), expected);
    // Higher than one line pitch (32) already, so the height stays.
    EXPECT_DOUBLE_EQ(total.box().height.value(), 34);
  }
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(1);
  r.set_data_source(rows.get());
  // In the test layout the label sits in a band whose left edge is at 70 and top at 60. The run
  // must end at the right edge 1540, and the baseline falls 24 below the box top (10.5 mm = 105).
  r.label("Total").SetCaption("1.234,56");
  const Document document = r.Run();
  const TextRun* run = FindText(document.pages[0], "1.234,56");
  ASSERT_NE(run, nullptr);
  EXPECT_DOUBLE_EQ((run->x + run->width).value(), 70 + 1540);
  EXPECT_DOUBLE_EQ(run->baseline.value(), 60 + 105 + 24);
}

TEST(Report, HandlersKnowWhenABandWouldStartANewPage) {
  // 27 rows fill page 1 of the test layout; the 28th opens page 2.
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(30);
  r.set_data_source(rows.get());
  // Outside a pass NeedsNewPage answers false.
  EXPECT_FALSE(r.NeedsNewPage(r.band("Detail")));
  std::vector<std::size_t> breaking;
  // current_row counts from 0, so 27 is the 28th row, the only one that finds no room on page 1.
  r.band("Detail").before_print = [&](Band& band, bool&) {
    if (r.NeedsNewPage(band)) breaking.push_back(r.current_row());
  };
  EXPECT_EQ(r.Run().pages.size(), 2u);
  EXPECT_EQ(breaking, std::vector<std::size_t>{27});
}

TEST(Report, AWordWiderThanItsFixedBoxIsCondensedIntoIt) {
  // 6 pt: 6 tenths a byte, so "45.265,35" is 54 tenths wide in a box of 36.
  struct Case {
    Align align;
    bool auto_size;
    double x;  // from the band's left edge at 70
    double width;
    double scale;
  };
  // A fixed box never widens. The 54-tenth text is drawn at scale 36/54 so it fills the box
  // exactly, and it starts at the box's left for every alignment.
  const Case cases[] = {
      {Align::kLeft, false, 100, 36, 36.0 / 54},
      {Align::kRight, false, 100, 36, 36.0 / 54},
      {Align::kCenter, false, 100, 36, 36.0 / 54},
      // An auto-size box grows to the text instead, from the edge it keeps.
      {Align::kRight, true, 136 - 54, 54, 1},
  };
  for (const Case& c : cases) {
    Report r({}, Fixed());
    BandDesign title{.name = "Title", .kind = BandKind::kTitle, .height = Tenths(100)};
    title.elements.push_back(LabelDesign{.name = "Value",
                                         .box = {Tenths(100), Tenths(10), Tenths(36), Tenths(30)},
                                         .caption = "45.265,35",
                                         .alignment = c.align,
                                         .auto_size = c.auto_size,
                                         .font = {.size = 6}});
    r.AddBand(title);
    TableDataSource rows({"Code"});
    rows.AddRow({"1"});
    r.set_data_source(&rows);
    const Document doc = r.Run();
    const TextRun* run = FindText(doc.pages[0], "45.265,35");
    ASSERT_NE(run, nullptr);
    SCOPED_TRACE(static_cast<int>(c.align));
    EXPECT_DOUBLE_EQ(run->x.value(), 70 + c.x);
    EXPECT_DOUBLE_EQ(run->width.value(), c.width);
    EXPECT_DOUBLE_EQ(run->horizontal_scale, c.scale);
    // 18 = 3 tenths per point at 6 pt below the box top at 10, in a band at 60.
    EXPECT_DOUBLE_EQ(run->baseline.value(), 60 + 10 + 18);
  }
}

// Lines that do not fit a fixed box stay off the sheet, and the last line
// that does says so.
TEST(Report, FixedLabelShowsTheLinesThatFitAndMarksTheCut) {
  // 7 pt: 28 tenths a line; a line shows while its bottom is within 0.1 mm
  // below the box.
  struct Case {
    double height;
    std::vector<std::string> shown;
  };
  // A line is 28 tenths at 7 pt, so the third line ends at 84. Heights 83 and 84 show it, because
  // its bottom lies within 1 tenth below the box; 80 and 82.9 don't. The last line shown gains the
  // ellipsis mark, except when every line fits.
  const Case cases[] = {
      {80, {"first", "second\u2026"}},
      {82.9, {"first", "second\u2026"}},
      {83, {"first", "second", "third\u2026"}},
      {84, {"first", "second", "third\u2026"}},
      {200, {"first", "second", "third", "fourth"}},
  };
  for (const Case& c : cases) {
    auto layout = MakeTestLayout(Fixed());
    Report& r = *layout->report;
    auto rows = MakeRows(1);
    r.set_data_source(rows.get());
    Label& notes = r.label("Notes");
    notes.set_height(Tenths(c.height));
    // The caption breaks lines at CR LF pairs.
    notes.SetCaption("first\r\nsecond\r\nthird\r\nfourth");
    const Page page = std::move(r.Run().pages[0]);
    std::vector<std::string> shown;
    for (const PageItem& item : page.items()) {
      const auto* t = std::get_if<TextRun>(&item);
      if (!t) continue;
      for (const char* word : {"first", "second", "third", "fourth"}) {
        // The lines are matched by prefix, so a line with the ellipsis appended still counts under
        // its word.
        if (t->text.rfind(word, 0) == 0) shown.push_back(t->text);
      }
    }
    EXPECT_EQ(shown, c.shown) << c.height;
  }
}

// An opaque label paints its own box white just before its text. Here that is at 80,832, 600 wide
// and 40 high, with the text run's entry directly after the fill.
TEST(Report, OpaqueLabelFillsItsBoxFirst) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(1);
  r.set_data_source(rows.get());
  r.label("RecipientName").SetCaption("ACME");
  const Page page = std::move(r.Run().pages[0]);
  std::string dump = page.Dump();
  const std::string fill = "fill 80 832 600 40 #ffffff\ntext 80 856 ";
  EXPECT_NE(dump.find(fill), std::string::npos) << dump;
}

// Every row gets code i and description "Item" + i, except `long_row`. That row gets `words` words
// of 89 repeats of 'a', 'b', 'c'..., joined by single spaces.
std::unique_ptr<TableDataSource> RowsWithLongDescription(int n, int long_row, int words) {
  auto out = std::make_unique<TableDataSource>(std::vector<std::string>{"Code", "Description"});
  for (int i = 1; i <= n; ++i) {
    std::string d = "Item" + std::to_string(i);
    if (i == long_row) {
      d.clear();
      // 6 pt: 55.6 mm hold 92 bytes; every word of 90 bytes takes a line.
      for (int w = 0; w < words; ++w) d += (w ? " " : "") + std::string(89, char('a' + w));
    }
    out->AddRow({std::to_string(i), d});
  }
  return out;
}

TEST(Report, StretchingRowPushesTheNextRowDown) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = RowsWithLongDescription(3, 1, 3);
  r.set_data_source(rows.get());
  const Document doc = r.Run();
  // Three lines of 24 tenths in a 34 tenths box: two more line pitches.
  EXPECT_EQ(BandTops(doc.pages[0], r.band("Detail")), (std::vector<long>{1562, 1640, 1670}));
  const TextRun* third = FindText(doc.pages[0], std::string(89, 'c'));
  ASSERT_NE(third, nullptr);
  // The third line's baseline is the row top plus the element's top offset of 2, two pitches of
  // 24, and the 18 to the baseline.
  EXPECT_DOUBLE_EQ(third->baseline.value(), 1562 + 2 + 48 + 18);
}

// Pages with no rows follow the last row until the pass has the pages it
// was asked for, each with its column header and page footer.
TEST(Report, MinimumPagesAddPagesWithoutRows) {
  // 28 rows need 2 pages anyway: minimum_pages of 0 or 2 adds nothing, while 4 adds two pages
  // without rows.
  for (const auto& [minimum, pages] : {std::pair{0, 2}, std::pair{2, 2}, std::pair{4, 4}}) {
    SCOPED_TRACE(minimum);
    auto layout = MakeTestLayout(Fixed());
    Report& r = *layout->report;
    auto rows = MakeRows(28);
    r.set_data_source(rows.get());
    r.set_minimum_pages(minimum);
    const Document doc = r.Run();
    ASSERT_EQ(doc.pages.size(), static_cast<size_t>(pages));
    for (size_t p = 2; p < doc.pages.size(); ++p) {
      const Page& page = doc.pages[p];
      EXPECT_EQ(page.number(), static_cast<int>(p + 1));
      EXPECT_EQ(BandTops(page, r.band("Header")), std::vector<long>{60});
      EXPECT_EQ(BandTops(page, r.band("Heading")), std::vector<long>{601});
      EXPECT_TRUE(BandTops(page, r.band("Detail")).empty());
      EXPECT_EQ(BandTops(page, r.band("Footer")), std::vector<long>{2381});
      EXPECT_NE(FindText(page, "FL " + std::to_string(p + 1)), nullptr);
    }
  }
}

TEST(Report, GrowthContinuesOnTheNextPage) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  // Row 27 starts at 2342 with 39 tenths of room: no room for a second line.
  auto rows = RowsWithLongDescription(30, 27, 4);
  r.set_data_source(rows.get());
  const Document doc = r.Run();
  ASSERT_EQ(doc.pages.size(), 2u);
  const Page& p1 = doc.pages[0];
  const Page& p2 = doc.pages[1];
  EXPECT_EQ(BandTops(p1, r.band("Detail")).back(), 2342);
  EXPECT_NE(FindText(p1, std::string(89, 'a')), nullptr);
  EXPECT_EQ(FindText(p1, std::string(89, 'b')), nullptr);
  EXPECT_EQ(BandTops(p1, r.band("Footer")), std::vector<long>{2381});
  // Page 2: header, heading, the rest of row 27 from the element's top, then 28.
  EXPECT_EQ(BandTops(p2, r.band("Header")), std::vector<long>{60});
  EXPECT_NE(FindText(p2, "FL 2"), nullptr);
  const std::vector<long> details = BandTops(p2, r.band("Detail"));
  ASSERT_EQ(details.size(), 4u);
  // The continued row opens page 2 at the usual first detail top, 644. Its remaining lines start
  // from the element's top, as if line b were the first.
  EXPECT_EQ(details[0], 644);
  const TextRun* b = FindText(p2, std::string(89, 'b'));
  const TextRun* d = FindText(p2, std::string(89, 'd'));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(b->baseline.value(), 644 + 2 + 18);
  EXPECT_DOUBLE_EQ(d->baseline.value(), 644 + 2 + 48 + 18);
  // The next row starts below the continuation, whose height adds the two pitches of lines c and d
  // (48) to Px(16).
  EXPECT_EQ(details[1], 644 + Rnd(Px(16) + Tenths(48)));
  // The row's code and rule are not drawn again.
  const std::vector<std::string> texts1 = Texts(p1);
  const std::vector<std::string> texts2 = Texts(p2);
  // Only the stretching text continues: the row's code "27" appears once, on page 1.
  EXPECT_EQ(std::count(texts2.begin(), texts2.end(), "27"), 0);
  EXPECT_EQ(std::count(texts1.begin(), texts1.end(), "27"), 1);
}

TEST(Report, FindsElementsByNameAndKind) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  // element() finds any kind by name, while the typed accessors also check the kind and throw with
  // a message naming it.
  EXPECT_EQ(r.element("Bars").kind(), ElementKind::kImage);
  EXPECT_EQ(&r.shape("Bar").band(), &r.band("Header"));
  EXPECT_EQ(r.FindElement("Nothing"), nullptr);
  try {
    r.label("Bars");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Element 'Bars' is not a label");
  }
  try {
    r.element("Nothing");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Element 'Nothing' not found");
  }
}

// The test layout reads the field "Description", so a source without it makes Run throw instead of
// drawing the pass.
TEST(Report, UnknownFieldFailsThePass) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  TableDataSource rows({"Code"});
  rows.AddRow({"1"});
  r.set_data_source(&rows);
  try {
    r.Run();
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Field 'Description' not found");
  }
}

TEST(Report, ShapesAndImagesOfTheFirstPage) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(1);
  r.set_data_source(rows.get());
  const std::string dump = r.Run().pages[0].Dump();
  // A solid brush paints a white fill before its outline; a clear one draws the outline alone.
  // Lines run through the middle of their box. An unstretched image keeps its own size, here
  // 105.83 × 26.46, clipped to its 50 × 50 box.
  for (const char* line : {
           "rect 70 60 2000 151 solid\n",        // clear brush: no fill before it
           "line 70 228 2070 228 dashdotdot\n",  // horizontal line at its box's middle
           "fill 70 241 2000 460 #ffffff\nrect 70 241 2000 460 solid\n",
           "line 872.5 241 872.5 701 solid\n",  // vertical line at its box's middle
           "image 1270 261 105.83 26.46 clip 1270 261 50 50 mono 40x10\n",
           "fill 1249 524 818 4 #ffffff\nrect 1249 524 818 4 solid\n",  // the PDF rectangle
       }) {
    EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
  }
  // Nothing paints the clear-brushed rectangle's area first.
  EXPECT_EQ(dump.find("fill 70 60 2000 151"), std::string::npos);
}

// A text too long for its box at every legible width wraps into its cell,
// at the design's size, the first line beside the cell's caption; one that
// fits stays in its box. Only a transparent label may have a cell.
TEST(Report, TextTooLongForItsBoxTakesItsCell) {
  // The box spans 50..150 at top 40; the cell spans 0..150 × 0..80, with its first line indented
  // 40. Building with a non-transparent label already throws inside AddBand.
  const auto report_with = [](bool transparent) {
    auto r = std::make_unique<Report>(ReportDesign{}, Fixed());
    r->AddBand({.name = "Title",
                .kind = BandKind::kTitle,
                .height = Tenths(100),
                .elements = {LabelDesign{
                    .name = "Value",
                    .box = {Tenths(50), Tenths(40), Tenths(100), Tenths(40)},
                    .transparent = transparent,
                    .font = {.size = 10},
                    .overflow = Overflow{.box = {Tenths(0), Tenths(0), Tenths(150), Tenths(80)},
                                         .first_line_indent = Tenths(40)}}}});
    return r;
  };
  auto r = report_with(true);
  TableDataSource rows({"Code"});
  rows.AddRow({"1"});
  r->set_data_source(&rows);
  // 10 points in the fixed font: 10 tenths a character, 40 a line.
  r->label("Value").SetCaption("aaaa bbbb cccc dddd eeee ffff");
  Document doc = r->Run();
  const TextRun* first = FindText(doc.pages[0], "aaaa bbbb");
  const TextRun* second = FindText(doc.pages[0], "cccc dddd eeee ffff");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The first line starts at the indent, and "aaaa bbbb" (90) fits the 110 left beside it.
  EXPECT_DOUBLE_EQ(first->x.value(), 70 + 40);
  EXPECT_DOUBLE_EQ(first->baseline.value(), 60 + 30);
  EXPECT_DOUBLE_EQ(first->horizontal_scale, 1);
  EXPECT_DOUBLE_EQ(second->x.value(), 70);
  EXPECT_DOUBLE_EQ(second->baseline.value(), 60 + 40 + 30);
  // The second line, 190 wide, is condensed into the cell's 150, one pitch of 40 lower.
  EXPECT_DOUBLE_EQ(second->horizontal_scale, 150.0 / 190);
  EXPECT_EQ(first->font.size, 10);

  // 90 wide fits the 100-wide box, so this caption stays in its own box and is not condensed.
  r->label("Value").SetCaption("aaaa bbbb");
  doc = r->Run();
  const TextRun* whole = FindText(doc.pages[0], "aaaa bbbb");
  ASSERT_NE(whole, nullptr);
  EXPECT_DOUBLE_EQ(whole->x.value(), 70 + 50);
  EXPECT_DOUBLE_EQ(whole->baseline.value(), 60 + 40 + 30);

  try {
    report_with(false);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "'Value' overflows into its cell but is not transparent");
  }
}

TEST(Report, StretchedImageFillsItsBox) {
  Report r({}, Fixed());
  r.AddBand(
      {.name = "Title",
       .kind = BandKind::kTitle,
       .height = Tenths(100),
       .elements = {ImageDesign{.name = "Bars", .box = MmBox(120, 2, 5, 5), .stretch = true}}});
  auto rows = MakeRows(1);
  r.set_data_source(rows.get());
  r.image("Bars").set_picture(Picture(RgbaImage{2, 1, {0xff000000u, 0xffffffffu}}));
  std::string dump = r.Run().pages[0].Dump();
  // MmBox(120, 2, 5, 5) is 1270, 20 + 60 in the band, and 50 × 50. A stretched picture is drawn at
  // exactly that size.
  EXPECT_NE(dump.find("image 1270 80 50 50 clip 1270 80 50 50 rgba 2x1\n"), std::string::npos);
  // An empty Picture draws no image item at all.
  r.image("Bars").set_picture(Picture());
  dump = r.Run().pages[0].Dump();
  EXPECT_EQ(dump.find("image "), std::string::npos);
}

TEST(Report, DisabledElementsAreNotDrawn) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  auto rows = MakeRows(1);
  r.set_data_source(rows.get());
  // Disabling one text element and one shape removes only them: their text "RECEIVED" and the
  // dash-dot-dot line are gone.
  r.element("Received").set_enabled(false);
  r.element("CutLine").set_enabled(false);
  const std::string dump = r.Run().pages[0].Dump();
  EXPECT_EQ(dump.find("RECEIVED"), std::string::npos);
  EXPECT_EQ(dump.find("dashdotdot"), std::string::npos);
}

TEST(Report, RejectsInconsistentBands) {
  auto layout = MakeTestLayout(Fixed());
  Report& r = *layout->report;
  struct Case {
    BandDesign band;
    const char* message;
  };
  // Each case must throw with exactly its message. The cases run in order against the same report,
  // after the test layout's bands are in place.
  const Case cases[] = {
      {{.name = "Detail2", .kind = BandKind::kDetail, .height = Tenths(30)},
       "Band 'Detail2' is a second band of its kind"},
      {{.name = "Title", .kind = BandKind::kChild, .height = Tenths(30), .parent = "Detail"},
       "Duplicate band name 'Title'"},
      {{.name = "Orphan", .kind = BandKind::kChild, .height = Tenths(30), .parent = "None"},
       "Band 'Orphan' has no parent band 'None'"},
      {{.name = "Second", .kind = BandKind::kChild, .height = Tenths(30), .parent = "Header"},
       "Band 'Header' already has a child band"},
      {{.name = "Twice",
        .kind = BandKind::kChild,
        .height = Tenths(30),
        .parent = "Footer",
        .elements = {LabelDesign{.name = "Notes"}}},
       "Element name 'Notes' is empty or not unique"},
  };
  for (const Case& c : cases) {
    try {
      r.AddBand(c.band);
      ADD_FAILURE() << c.message;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace report
