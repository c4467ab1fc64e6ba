/*
 * Builds the fixed report layout that engine tests and the demo renderer run, and an in-memory
 * table that feeds its detail band. TableDataSource holds field names and rows of texts, and
 * MakeRows fills one with numbered items. MakeTestLayout builds a Report with a title, a column
 * header, two chained child bands, a detail band and a page footer. The header and recipient
 * handlers capture the report by reference, so they are valid only while the TestLayout that owns
 * it exists.
 */
#include "tests/support/test_layout.h"

#include <string>
#include <utility>
#include <vector>

namespace report::testing {

// Pads or cuts the row to the field count, so a short row reads as empty texts, extra texts are
// dropped, and every valid field index can be read.
void TableDataSource::AddRow(std::vector<std::string> texts) {
  texts.resize(fields_.size());
  rows_.push_back(std::move(texts));
}

// Linear search by exact name: with duplicate names the first one wins, and -1 means no such
// field.
int TableDataSource::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// Both indices go through at(), so a row out of range, or -1 from FieldIndex (which becomes the
// largest size_t), throws std::out_of_range.
std::string_view TableDataSource::Text(std::size_t row, int field) const {
  return rows_.at(row).at(static_cast<size_t>(field));
}

// metrics moves into the Report. short_heading shrinks the Heading band from Px(23) to Px(3).
std::unique_ptr<TestLayout> MakeTestLayout(std::shared_ptr<const FontMetrics> metrics,
                                           bool short_heading) {
  auto layout = std::make_unique<TestLayout>();
  layout->report = std::make_unique<Report>(ReportDesign{.name = "TestReport", .title = "TEST"},
                                            std::move(metrics));
  Report& r = *layout->report;

  // Two black bars on a 40 x 10 bitmap give the Bars image something visible to render.
  MonoBitmap bars(40, 10);
  bars.fill_black(0, 0, 2, 8);
  bars.fill_black(5, 0, 6, 8);

  // Total has no caption of its own: callers set it, right-aligned and auto-sized, before Run.
  r.AddBand(
      {.name = "Title",
       .kind = BandKind::kTitle,
       .height = Px(96),
       .elements = {
           ShapeDesign{.name = "TitleFrame", .box = MmBox(0, 0, 200, 15.1), .brush = Brush::kClear},
           LabelDesign{.name = "Received",
                       .box = MmBox(1.3, 6.6, 25.7, 3.4),
                       .caption = "RECEIVED",
                       .auto_size = true,
                       .transparent = true,
                       .font = {.size = 6}},
           ShapeDesign{.name = "CutLine",
                       .box = MmBox(0, 15.6, 200, 2.4),
                       .shape = ShapeKind::kHorizontalLine,
                       .pen = PenStyle::kDashDotDot},
           LabelDesign{.name = "Total",
                       .box = MmBox(130, 10.5, 24, 3.4),
                       .alignment = Align::kRight,
                       .auto_size = true,
                       .transparent = true,
                       .font = {.size = 8, .bold = true}},
       }});
  // The returned reference is kept only to attach the page-label handler.
  Band& header = r.AddBand(
      {.name = "Header",
       .kind = BandKind::kColumnHeader,
       .height = Px(286),
       .elements = {
           ShapeDesign{.name = "HeaderFrame", .box = MmBox(0, 0, 200, 46)},
           ShapeDesign{.name = "HeaderRule",
                       .box = MmBox(80, 0, 0.5, 46),
                       .shape = ShapeKind::kVerticalLine},
           ImageDesign{.name = "Bars", .box = MmBox(120, 2, 5, 5), .picture = Picture(bars)},
           ShapeDesign{.name = "Bar", .box = MmBox(117.9, 28.3, 81.8, 0.4)},
           LabelDesign{.name = "Issuer",
                       .box = MmBox(2, 2, 70, 10),
                       .caption = "ISSUER",
                       .alignment = Align::kCenter,
                       .font = {.size = 12, .bold = true}},
           LabelDesign{.name = "PageLabel",
                       .box = MmBox(90, 40, 20, 3.4),
                       .auto_size = true,
                       .transparent = true,
                       .font = {.size = 8}},
       }});
  // Runs before each printing of the header and reads the page number at that moment, so the label
  // shows "FL 1", "FL 2" and so on.
  header.before_print = [&r](Band&, bool&) {
    r.label("PageLabel").SetCaption("FL " + std::to_string(r.page_number()));
  };
  Band& recipient = r.AddBand(
      {.name = "Recipient",
       .kind = BandKind::kChild,
       .height = Px(390),
       .parent = "Header",
       .elements = {
           ShapeDesign{.name = "RecipientFrame", .box = MmBox(0, 1, 200, 70)},
           LabelDesign{.name = "RecipientCaption",
                       .box = MmBox(1, 2, 60, 3),
                       .caption = "RECIPIENT",
                       .font = {.size = 6}},
           LabelDesign{.name = "RecipientName", .box = MmBox(1, 5, 60, 4), .font = {.size = 8}},
       }});
  // Counts every call, even when it then hides the band, so tests can see the handler ran. On any
  // page after the first it sets print to false, so the recipient block shows on page 1 only.
  recipient.before_print = [&r, l = layout.get()](Band&, bool& print) {
    ++l->recipient_handler_runs;
    if (r.page_number() > 1) print = false;
  };
  // Child of Recipient, which is itself a child of Header: the three form a chain.
  r.AddBand({.name = "Heading",
             .kind = BandKind::kChild,
             .height = short_heading ? Px(3) : Px(23),
             .parent = "Recipient",
             .elements = {
                 LabelDesign{.name = "CodeHeading",
                             .box = MmBox(1, 0.5, 12, 3),
                             .caption = "CODE",
                             .transparent = true,
                             .font = {.size = 5}},
                 ShapeDesign{.name = "HeadingRule",
                             .box = MmBox(14, 0, 0.4, 4.5),
                             .shape = ShapeKind::kVerticalLine},
                 LabelDesign{.name = "DescriptionHeading",
                             .box = MmBox(15, 0.5, 50, 3),
                             .caption = "DESCRIPTION",
                             .transparent = true,
                             .font = {.size = 5}},
             }});
  // The field names match MakeRows' columns. Only DescriptionText may stretch to fit long text.
  // DetailRule starts 0.1 mm above the band's top.
  r.AddBand({.name = "Detail",
             .kind = BandKind::kDetail,
             .height = Px(16),
             .elements = {
                 DataTextDesign{.name = "CodeText",
                                .box = MmBox(0.5, 0.2, 13, 2.6),
                                .field = "Code",
                                .transparent = true,
                                .font = {.size = 6}},
                 ShapeDesign{.name = "DetailRule",
                             .box = MmBox(14, -0.1, 0.4, 4.1),
                             .shape = ShapeKind::kVerticalLine},
                 DataTextDesign{.name = "DescriptionText",
                                .box = MmBox(14.6, 0.2, 55.6, 3.4),
                                .field = "Description",
                                .auto_stretch = true,
                                .transparent = true,
                                .font = {.size = 6}},
             }});
  // Notes has no caption here; callers set its text.
  r.AddBand({.name = "Footer",
             .kind = BandKind::kPageFooter,
             .height = Px(280),
             .elements = {
                 ShapeDesign{.name = "FooterFrame", .box = MmBox(0, 3, 200, 35)},
                 LabelDesign{.name = "FooterCaption",
                             .box = MmBox(1, 3.5, 40, 3),
                             .caption = "ADDITIONAL DATA",
                             .transparent = true,
                             .font = {.size = 6, .bold = true}},
                 LabelDesign{.name = "Notes",
                             .box = MmBox(1, 7, 100, 8),
                             .transparent = true,
                             .font = {.size = 7}},
             }});
  return layout;
}

// Numbers rows from 1: row 3 has Code "3" and Description "Item3", with no space. An n of zero or
// less gives an empty table.
std::unique_ptr<TableDataSource> MakeRows(int n) {
  auto rows = std::make_unique<TableDataSource>(std::vector<std::string>{"Code", "Description"});
  for (int i = 1; i <= n; ++i) {
    rows->AddRow({std::to_string(i), "Item" + std::to_string(i)});
  }
  return rows;
}

}  // namespace report::testing
