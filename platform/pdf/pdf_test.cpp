#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/pdf/pdf_syntax.h"
#include "platform/pdf/truetype.h"
#include "tests/support/gui.h"
#include "tests/support/harness.h"
#include "tests/support/render.h"
#include "tests/support/test_layout.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    support::EnsureGuiApplication();
    dir_ = fs::temp_directory_path() /
           ("danfe-output-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    layout_ = report::testing::MakeTestLayout(std::make_shared<FontFileMetrics>());
    rows_ = report::testing::MakeRows(30);
    report::Report& r = *layout_->report;
    r.set_data_source(rows_.get());
    r.label("Total").SetCaption("1.234,56");
    r.label("RecipientName").SetCaption("JOSÉ DA SILVA");
    doc_ = r.Run();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::unique_ptr<report::testing::TestLayout> layout_;
  std::unique_ptr<report::testing::TableDataSource> rows_;
  report::Document doc_;
};

std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

TEST_F(Output, PdfTextSitsWhereTheLayoutPutIt) {
  const fs::path pdf = dir_ / "test.pdf";
  WritePdfFile(doc_, pdf.string());
  const std::vector<std::vector<e2e::PdfWord>> pages = e2e::PdfWords(pdf);
  ASSERT_EQ(pages.size(), doc_.pages.size());
  ASSERT_EQ(pages.size(), 2u);
  const report::FaceMetrics* face = nullptr;
  FontFileMetrics metrics;
  int compared = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    for (const report::PageItem& item : doc_.pages[p].items()) {
      const auto* run = std::get_if<report::TextRun>(&item);
      if (!run || run->text.find(' ') != std::string::npos) continue;
      const report::FaceMetrics f = metrics.Measure(run->font);
      face = &f;
      const e2e::PdfWord* best = nullptr;
      for (const e2e::PdfWord& w : pages[p]) {
        if (w.text == run->text &&
            (!best || std::abs(w.x_min - run->x.value()) < std::abs(best->x_min - run->x.value())))
          best = &w;
      }
      ASSERT_NE(best, nullptr) << run->text;
      SCOPED_TRACE(run->text);
      // Within 0.2 mm: the start, the end and the line's top and bottom.
      EXPECT_NEAR(best->x_min, run->x.value(), 2);
      EXPECT_NEAR(best->x_max, (run->x + run->width).value(), 2);
      EXPECT_NEAR(best->y_min, (run->baseline - face->ascent).value(), 2);
      EXPECT_NEAR(best->y_max, (run->baseline + face->descent).value(), 2);
      ++compared;
    }
  }
  EXPECT_GT(compared, 60);

  // Design positions: the right-aligned total ends at 7.0 + 154.0 mm, the
  // recipient's caption starts at 7.0 + 1.0 mm, 78.2 + 2.0 mm down.
  auto find = [&](size_t p, const std::string& text) -> const e2e::PdfWord* {
    for (const e2e::PdfWord& w : pages[p]) {
      if (w.text == text) return &w;
    }
    return nullptr;
  };
  const e2e::PdfWord* total = find(0, "1.234,56");
  ASSERT_NE(total, nullptr);
  EXPECT_NEAR(total->x_max, 1610, 2);
  const e2e::PdfWord* recipient = find(0, "RECIPIENT");
  ASSERT_NE(recipient, nullptr);
  EXPECT_NEAR(recipient->x_min, 80, 2);
  EXPECT_NEAR(recipient->y_min, 802, 2);
  // Accented text reaches the PDF as Unicode.
  EXPECT_NE(find(0, "JOSÉ"), nullptr);
  // Page 2 starts with the column header; row 28 sits under the headings.
  const e2e::PdfWord* row28 = find(1, "Item28");
  ASSERT_NE(row28, nullptr);
  EXPECT_NEAR(row28->y_min, 644 + 2, 2);
  EXPECT_EQ(find(1, "RECIPIENT"), nullptr);

  const std::string fonts = RunCommand("pdffonts '" + pdf.string() + "'");
  EXPECT_NE(fonts.find("LiberationSerif"), std::string::npos) << fonts;
  // Every font embedded: the column after the encoding says yes.
  const std::regex font_re("(Identity-H|WinAnsi|Custom|Builtin)\\s+(yes|no)\\s");
  int embedded = 0;
  for (auto it = std::sregex_iterator(fonts.begin(), fonts.end(), font_re);
       it != std::sregex_iterator(); ++it) {
    EXPECT_EQ((*it)[2], "yes") << fonts;
    ++embedded;
  }
  EXPECT_GE(embedded, 2) << fonts;
}

// The ink the writer reports is the ink that poppler finds on the rendered
// sheets, and a placement puts it, through one matrix a page, where its
// scale and move say, on a sheet of its own size.
TEST_F(Output, InkBoxIsWhatReachesPaperAndAPlacementMovesIt) {
  const std::optional<report::Box> ink = InkBox(doc_);
  ASSERT_TRUE(ink);
  const double pixel = e2e::kInkTolerance;
  const auto rendered = [&](const std::string& name, const std::optional<Placement>& placement) {
    const fs::path pdf = dir_ / name;
    std::ofstream(pdf, std::ios::binary) << PdfBytes(doc_, placement);
    const std::vector<e2e::PdfInk> pages = e2e::PdfInkBoxes(pdf);
    EXPECT_EQ(pages.size(), doc_.pages.size());
    e2e::PdfInk all = pages.at(0);
    for (const e2e::PdfInk& page : pages) {
      EXPECT_TRUE(page.any);
      all.left = std::min(all.left, page.left);
      all.top = std::min(all.top, page.top);
      all.right = std::max(all.right, page.right);
      all.bottom = std::max(all.bottom, page.bottom);
    }
    return all;
  };
  const e2e::PdfInk designed = rendered("designed.pdf", std::nullopt);
  EXPECT_NEAR(designed.width, doc_.page_width.value(), pixel);
  EXPECT_NEAR(designed.height, doc_.page_height.value(), pixel);
  EXPECT_NEAR(designed.left, ink->left.value(), pixel);
  EXPECT_NEAR(designed.top, ink->top.value(), pixel);
  EXPECT_NEAR(designed.right, ink->right().value(), pixel);
  EXPECT_NEAR(designed.bottom, ink->bottom().value(), pixel);

  const Placement letter{.sheet_width = report::Mm(215.9),
                         .sheet_height = report::Mm(279.4),
                         .scale = 0.9,
                         .dx = report::Mm(12.5),
                         .dy = report::Mm(-3)};
  const e2e::PdfInk placed = rendered("placed.pdf", letter);
  EXPECT_NEAR(placed.width, 2159, pixel);
  EXPECT_NEAR(placed.height, 2794, pixel);
  EXPECT_NEAR(placed.left, ink->left.value() * 0.9 + 125, pixel);
  EXPECT_NEAR(placed.top, ink->top.value() * 0.9 - 30, pixel);
  EXPECT_NEAR(placed.right, ink->right().value() * 0.9 + 125, pixel);
  EXPECT_NEAR(placed.bottom, ink->bottom().value() * 0.9 - 30, pixel);
  // The text is still text, where the matrix put it.
  const std::vector<std::vector<e2e::PdfWord>> words = e2e::PdfWords(dir_ / "placed.pdf");
  ASSERT_FALSE(words.empty());
  bool found = false;
  for (const e2e::PdfWord& word : words[0]) {
    if (word.text != "1.234,56") continue;
    found = true;
    EXPECT_NEAR(word.x_max, 1610 * 0.9 + 125, 2);
  }
  EXPECT_TRUE(found);
}

// Glyph outlines, not the line's height, bound the ink of text: a run of
// capitals has no ink below its baseline; one with descenders has.
TEST(InkBox, TextByItsGlyphsOutlines) {
  const report::FontSpec font{.size = 10};
  const report::FaceMetrics face = FontFileMetrics().Measure(font);
  const auto run = [&](const std::string& text) {
    return report::TextRun{.x = report::Tenths(100),
                           .baseline = report::Tenths(200),
                           .font = font,
                           .width = face.Width(text),
                           .text = text,
                           .face = face.glyph_face,
                           .glyphs = face.Glyphs(text)};
  };
  const auto ink_of = [](std::vector<report::PageItem> items) {
    report::Document document{report::Mm(210), report::Mm(297), "t", {}};
    document.pages.emplace_back(1, std::move(items));
    return InkBox(document);
  };
  const std::optional<report::Box> capitals = ink_of({run("HI")});
  ASSERT_TRUE(capitals);
  EXPECT_NEAR(capitals->bottom().value(), 200, 0.01);
  EXPECT_LT(capitals->top.value(), 200 - 0.6 * face.ascent.value());
  EXPECT_GT(capitals->left.value(), 100);
  EXPECT_LT(capitals->right().value(), 100 + face.Width("HI").value());
  const std::optional<report::Box> descending = ink_of({run("gjp")});
  ASSERT_TRUE(descending);
  EXPECT_GT(descending->bottom().value(), 200 + 0.5 * face.descent.value());
  // Spaces, white fills and runs without glyphs leave no ink; a coloured
  // fill and a line do.
  EXPECT_FALSE(ink_of(
      {run("   "), report::FillRect{report::MmBox(0, 0, 210, 297)},
       report::TextRun{report::Tenths(5), report::Tenths(5), font, report::Tenths(5), "x"}}));
  const std::optional<report::Box> marks =
      ink_of({report::FillRect{report::MmBox(1, 2, 3, 4), report::kBlack},
              report::Line{report::Mm(50), report::Mm(60), report::Mm(40), report::Mm(70)}});
  ASSERT_TRUE(marks);
  EXPECT_EQ(*marks, report::MmBox(1, 2, 49, 68));
}

TEST_F(Output, PngShowsLinesFillsAndPictures) {
  const double dpi = 254;  // one pixel per tenth of a millimetre
  const QImage image = support::RenderPage(doc_, doc_.pages[0], dpi);
  ASSERT_EQ(image.width(), 2100);
  ASSERT_EQ(image.height(), 2970);
  auto black = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  // The title frame's corners and an inside point.
  EXPECT_TRUE(black(70, 60));
  EXPECT_TRUE(black(1000, 60));
  EXPECT_TRUE(black(70, 150));
  EXPECT_FALSE(black(1000, 100));
  // The dash-dot-dot cutting line at y = 22.8 mm: dashes with gaps.
  int on = 0;
  for (int x = 70; x < 2070; ++x) on += black(x, 228);
  EXPECT_GT(on, 800);
  EXPECT_LT(on, 1500);
  // The picture at natural size: 1/96 inch per pixel from (127.0, 26.1) mm;
  // its columns 0-1 and 5 are black, 2-4 white.
  EXPECT_TRUE(black(1271, 262));
  EXPECT_FALSE(black(1270 + 9, 262));
  EXPECT_TRUE(black(1270 + 14, 262));
  EXPECT_FALSE(black(1271, 261 + 24));
  // Text: ink inside the first row's code.
  int ink = 0;
  for (int y = 1562; y < 1590; ++y) {
    for (int x = 75; x < 90; ++x) ink += black(x, y);
  }
  EXPECT_GT(ink, 5);

  const fs::path png = dir_ / "page1.png";
  support::WritePng(doc_, doc_.pages[0], 96, png.string());
  QImage loaded(QString::fromStdString(png.string()));
  EXPECT_EQ(loaded.width(), 794);
}

// The PDF writer and the Qt painter are two players of one display list: a
// page rasterised from the PDF by poppler shows what the painter paints.
TEST_F(Output, PdfShowsWhatThePainterPaints) {
  // Page 1 plus a colour picture of 3 x 1 pixels: opaque red, half
  // transparent blue, fully transparent; each pixel 1 mm wide.
  report::RgbaImage rgba{3, 1, {0xFFFF0000, 0x800000FF, 0x00000000}};
  std::vector<report::PageItem> items = doc_.pages[0].items();
  const report::Box box = report::MmBox(150, 250, 30, 10);
  items.push_back(report::ImageItem{box, box, report::Picture(std::move(rgba))});
  report::Document doc = doc_;
  doc.pages = {report::Page(1, std::move(items))};

  const fs::path pdf = dir_ / "page.pdf";
  WritePdfFile(doc, pdf.string());
  const double dpi = 127;  // one pixel per fifth of a millimetre
  RunCommand("pdftoppm -r 127 -png -singlefile '" + pdf.string() + "' '" +
             (dir_ / "poppler").string() + "'");
  const QImage poppler(QString::fromStdString((dir_ / "poppler.png").string()));
  const QImage painted = support::RenderPage(doc, doc.pages[0], dpi);
  // poppler rounds the sheet's 1050 x 1485 pixels up by one.
  ASSERT_NEAR(poppler.width(), painted.width(), 1);
  ASSERT_NEAR(poppler.height(), painted.height(), 1);

  // Glyph edges and line pixels may fall either side of a pixel boundary;
  // anything more would be a misplaced or missing item.
  long differing = 0;
  for (int y = 0; y < painted.height(); ++y) {
    for (int x = 0; x < painted.width(); ++x) {
      differing += std::abs(qGray(poppler.pixel(x, y)) - qGray(painted.pixel(x, y))) > 96;
    }
  }
  EXPECT_LT(differing, painted.width() * painted.height() / 300) << differing;

  auto at = [&](double x_mm, double y_mm) {
    return QColor(poppler.pixel(static_cast<int>(x_mm * 5), static_cast<int>(y_mm * 5)));
  };
  EXPECT_EQ(at(155, 255), QColor(255, 0, 0));
  const QColor half = at(165, 255);
  EXPECT_NEAR(half.red(), 127, 3);
  EXPECT_NEAR(half.green(), 127, 3);
  EXPECT_EQ(half.blue(), 255);
  EXPECT_EQ(at(175, 255), QColor(255, 255, 255));
  // The one-bit picture: its columns 0-1 black, 2-4 white.
  EXPECT_LT(qGray(at(127.1, 26.3).rgb()), 128);
  EXPECT_GT(qGray(at(127.0 + 2.5 * 25.4 / 96, 26.3).rgb()), 128);

  const std::string check = RunCommand("qpdf --check '" + pdf.string() + "' 2>&1");
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
}

// A word condensed into its box stays one word of the PDF's text, and
// poppler and the painter both keep its ink inside the box; the text after
// it is drawn at its own width again.
TEST_F(Output, CondensedTextIsOneWordInsideItsBox) {
  // The item codes' face: 6 points, measured as the fixture's layout was.
  const report::TextElement& code = layout_->report->data_text("CodeText");
  const report::FontSpec font = code.font();
  const report::FaceMetrics& face = code.face();
  const std::string value = "1.851.851,70";
  const double natural = face.Width(value).value();
  const double box = 68;  // the item grid's ICMS base
  ASSERT_GT(natural, box * 1.5);
  report::Document doc = doc_;
  doc.pages = {report::Page(
      1, {report::TextRun{report::Tenths(1000), report::Tenths(1000), font, report::Tenths(box),
                          value, box / natural, face.glyph_face, face.Glyphs(value)},
          report::TextRun{report::Tenths(1000), report::Tenths(1100), font, report::Tenths(natural),
                          value, 1, face.glyph_face, face.Glyphs(value)}})};
  const fs::path pdf = dir_ / "condensed.pdf";
  WritePdfFile(doc, pdf.string());

  const std::vector<std::vector<e2e::PdfWord>> pages = e2e::PdfWords(pdf);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][0].text, value);
  EXPECT_NEAR(pages[0][0].x_min, 1000, 2);
  EXPECT_NEAR(pages[0][0].x_max, 1000 + box, 2);
  EXPECT_EQ(pages[0][1].text, value);
  EXPECT_NEAR(pages[0][1].x_max, 1000 + natural, 2);

  // One pixel per tenth of a millimetre.
  RunCommand("pdftoppm -r 254 -png -singlefile '" + pdf.string() + "' '" +
             (dir_ / "poppler").string() + "'");
  const QImage poppler(QString::fromStdString((dir_ / "poppler.png").string()));
  const QImage painted = support::RenderPage(doc, doc.pages[0], 254);
  for (const QImage* image : {&poppler, &painted}) {
    SCOPED_TRACE(image == &poppler ? "poppler" : "painter");
    int left = image->width(), right = -1;
    for (int y = 1000 - 25; y < 1000 + 8; ++y) {
      for (int x = 900; x < 1200; ++x) {
        if (qGray(image->pixel(x, y)) >= 128) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_GE(left, 1000 - 1);
    EXPECT_LE(right, 1000 + box + 1);
    EXPECT_GE(right, 1000 + box - 4);
  }
}

// Characters beyond the data file's code page, in the font or not, are
// measured, drawn and extracted like any other; controls draw nothing.
TEST_F(Output, TextBeyondWindows1252) {
  const report::FontSpec font{.size = 10};
  const report::FaceMetrics face = FontFileMetrics().Measure(font);
  const std::string words[] = {"Ação€", "őű", "\U0001F600\u65e5", "a\tb"};
  std::vector<report::PageItem> items;
  for (size_t i = 0; i < std::size(words); ++i) {
    const report::Tenths baseline(500 + 100 * static_cast<double>(i));
    items.push_back(report::TextRun{report::Tenths(500), baseline, font, face.Width(words[i]),
                                    words[i], 1, face.glyph_face, face.Glyphs(words[i])});
  }
  report::Document doc = doc_;
  doc.pages = {report::Page(1, std::move(items))};
  const fs::path pdf = dir_ / "beyond.pdf";
  WritePdfFile(doc, pdf.string());

  const std::vector<std::vector<e2e::PdfWord>> pages = e2e::PdfWords(pdf);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 4u);
  EXPECT_EQ(pages[0][0].text, "Ação€");
  EXPECT_NEAR(pages[0][0].x_max, 500 + face.Width("Ação€").value(), 2);
  EXPECT_EQ(pages[0][1].text, "őű");
  EXPECT_NEAR(pages[0][1].x_max, 500 + face.Width("őű").value(), 2);
  // The font has neither: both are its missing glyph, which the PDF names
  // by the first character drawn with it.
  EXPECT_EQ(pages[0][2].text, "\U0001F600\U0001F600");
  EXPECT_EQ(pages[0][3].text, "ab");
  support::RenderPage(doc, doc.pages[0], 100);
}

// The entries of a PDF's ToUnicode maps, glyph to UTF-16, both in
// hexadecimal as the maps write them; qpdf gives the streams uncompressed.
std::map<std::string, std::string> ToUnicodeEntries(const fs::path& pdf) {
  const fs::path plain = pdf.string() + ".qdf";
  RunCommand("qpdf --qdf --object-streams=disable '" + pdf.string() + "' '" + plain.string() + "'");
  std::ifstream in(plain, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::regex entry("<([0-9A-F]{4})><([0-9A-F]+)>");
  std::map<std::string, std::string> entries;
  for (size_t at = 0; (at = bytes.find("beginbfchar", at)) != std::string::npos;) {
    const size_t end = bytes.find("endbfchar", at);
    if (end == std::string::npos) break;
    for (auto it = std::sregex_iterator(bytes.begin() + at, bytes.begin() + end, entry);
         it != std::sregex_iterator(); ++it) {
      entries[(*it)[1]] = (*it)[2];
    }
    at = end;
  }
  return entries;
}

// A reader takes a PDF's text from its ToUnicode map, one entry a glyph:
// each glyph of a run reads as the character it was measured for, whatever
// else the run's text holds (characters drawn as no glyph, combining marks,
// bytes that are not UTF-8, a character beyond the Basic Multilingual Plane
// that the font draws as its missing glyph), and the characters after
// them stay in step. A file of its own for each: the missing glyph reads as
// the first character drawn with it.
TEST(ToUnicode, EachGlyphReadsAsItsCharacter) {
  const report::FontSpec font{.size = 10};
  const report::FaceMetrics face = FontFileMetrics().Measure(font);
  struct Case {
    std::string text;
    std::u32string read;  // a character for each glyph
  };
  const Case cases[] = {
      {"a\tb\x01z\x1F", U"abz"},
      {"Sa\u0303o e\u0301", U"Sa\u0303o e\u0301"},
      {"a\xFFz\xC3", U"a\uFFFDz\uFFFD"},
      {"\tA\u0327\u0303\t\U0001F600 \u20AC\u0151", U"A\u0327\u0303\U0001F600 \u20AC\u0151"},
  };
  const e2e::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<report::Glyph> glyphs = face.Glyphs(c.text);
    report::Document doc{report::Mm(210), report::Mm(297), "t", {}};
    doc.pages.emplace_back(1, std::vector<report::PageItem>{report::TextRun{
                                  report::Tenths(100), report::Tenths(200), font,
                                  face.Width(c.text), c.text, 1, face.glyph_face, glyphs}});
    std::map<std::string, std::string> entries =
        ToUnicodeEntries(dir.Write("run.pdf", PdfBytes(doc)));
    ASSERT_EQ(glyphs.size(), c.read.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
      std::string glyph, character;
      pdf::AppendHex4(glyph, glyphs[i].id);
      pdf::AppendUtf16Hex(character, c.read[i]);
      EXPECT_EQ(entries[glyph], character) << "glyph " << i;
    }
  }
}

// Fonts and pictures are found by address, which changes from run to run;
// the file must not: its objects come in the order of their numbers, that
// is, of first use on the pages.
TEST_F(Output, ObjectsAreWrittenInTheOrderOfTheirNumbers) {
  const std::string pdf = PdfBytes(doc_);
  const size_t xref = pdf.rfind("xref\n0 ");
  ASSERT_NE(xref, std::string::npos);
  std::istringstream table(pdf.substr(xref + 5));
  int count = 0;
  table >> count >> count;
  ASSERT_GT(count, 8) << "the test layout should need two faces";
  std::string offset, generation, kind;
  table >> offset >> generation >> kind;  // the free entry
  long previous = 0;
  for (int object = 1; object < count; ++object) {
    ASSERT_TRUE(table >> offset >> generation >> kind);
    const long at = std::stol(offset);
    EXPECT_GT(at, previous) << "object " << object;
    previous = at;
  }
  EXPECT_EQ(pdf, PdfBytes(doc_));
}

TEST_F(Output, ReportsFilesItCannotWrite) {
  const std::string path = (dir_ / "missing" / "x.pdf").string();
  try {
    WritePdfFile(doc_, path);
    FAIL();
  } catch (const PdfFileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write the PDF file " + path + ": " + strerror(ENOENT));
    EXPECT_EQ(e.path(), path);
    EXPECT_EQ(e.error_number(), ENOENT);
  }
  report::Document empty;
  try {
    WritePdfFile(empty, (dir_ / "empty.pdf").string());
    FAIL();
  } catch (const OutputError& e) {
    EXPECT_STREQ(e.what(), "The document has no page");
  }
}

// The syntax the writer is made of, byte for byte.
TEST(PdfSyntax, Numbers) {
  struct Case {
    double value;
    int decimals;
    std::string bytes;
  };
  const Case cases[] = {
      {0, 4, "0"},
      {-0.0, 4, "0"},
      {-0.00001, 4, "0"},
      {0.00004, 4, "0"},
      {0.00005, 4, "0.0001"},
      {1, 4, "1"},
      {100, 4, "100"},
      {-12.5, 4, "-12.5"},
      {0.1, 4, "0.1"},
      {1.23456, 4, "1.2346"},
      {-1.23456, 4, "-1.2346"},
      {595.2755905511812, 4, "595.2756"},
      {72.0 / 254.0, 8, "0.28346457"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      // The largest amount of the invoice, as a double holds it.
      {99999999999999.99, 4, "99999999999999.9844"},
      {std::ldexp(1.0, 100), 4, "1267650600228229401496703205376"},
      {-std::ldexp(1.0, 100), 8, "-1267650600228229401496703205376"},
      {3.403e38, 20, "340299999999999993642572978492905881600"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    pdf::AppendNumber(out, c.value, c.decimals);
    EXPECT_EQ(out, "x" + c.bytes) << c.value;
  }
  // Coordinates, sizes and halves of every kind against the exact decimal
  // expansion of the binary value (to_chars, to even on a tie).
  std::mt19937_64 random(23);
  std::uniform_real_distribution<double> magnitude(-7, 9);
  for (int i = 0; i < 200000; ++i) {
    const int decimals = static_cast<int>(random() % 9);
    double value = std::pow(10.0, magnitude(random)) * (random() % 2 ? 1 : -1);
    // Every fourth value lies on a half of the last place, or next to one.
    if (i % 4 == 0) {
      value = (std::round(value * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
      value = std::nextafter(value, random() % 3 == 0 ? 0.0 : value * 2);
    }
    char exact[64];
    const auto end =
        std::to_chars(exact, exact + sizeof exact, value, std::chars_format::fixed, decimals).ptr;
    std::string expected(exact, end);
    if (expected.find('.') != std::string::npos) {
      while (expected.back() == '0') expected.pop_back();
      if (expected.back() == '.') expected.pop_back();
    }
    if (expected == "-0") expected = "0";
    std::string out;
    pdf::AppendNumber(out, value, decimals);
    ASSERT_EQ(out, expected) << std::hexfloat << value << " to " << decimals << " places";
  }
  // No digits at all rather than a broken file.
  struct Refused {
    double value;
    std::string message;
  };
  const Refused refused[] = {
      {1e300, "Cannot write the number 1e+300 into a PDF file"},
      {-3.5e38, "Cannot write the number -3.5e+38 into a PDF file"},
      {std::numeric_limits<double>::infinity(), "Cannot write the number inf into a PDF file"},
      {std::numeric_limits<double>::quiet_NaN(), "Cannot write the number nan into a PDF file"},
  };
  for (const Refused& c : refused) {
    std::string out;
    try {
      pdf::AppendNumber(out, c.value);
      ADD_FAILURE() << c.value;
    } catch (const OutputError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  struct IntCase {
    long long value;
    std::string bytes;
  };
  const IntCase ints[] = {
      {0, "0"}, {-1, "-1"}, {2147483647, "2147483647"}, {LLONG_MIN, "-9223372036854775808"}};
  for (const IntCase& c : ints) {
    std::string out = "x";
    pdf::AppendInt(out, c.value);
    EXPECT_EQ(out, "x" + c.bytes) << c.value;
  }
}

TEST(PdfSyntax, Names) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  const Case cases[] = {
      {"", "/"},
      {"F1", "/F1"},
      {"ABCDEF+LiberationSerif-Bold", "/ABCDEF+LiberationSerif-Bold"},
      {"!~", "/!~"},
      {"A B", "/A#20B"},
      {"a#b", "/a#23b"},
      {"()<>[]{}/%", "/#28#29#3C#3E#5B#5D#7B#7D#2F#25"},
      {"\t\n\x7F", "/#09#0A#7F"},
      {"Ação", "/A#C3#A7#C3#A3o"},
  };
  for (const Case& c : cases) {
    std::string out;
    pdf::AppendName(out, c.name);
    EXPECT_EQ(out, c.bytes) << c.name;
  }
}

TEST(PdfSyntax, TextStrings) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"", "()"},
      {"DANFE", "(DANFE)"},
      {"a(b)c\\", "(a\\(b\\)c\\\\)"},
      {" ~", "( ~)"},
      {"é", "<FEFF00E9>"},
      {"DANFE nº 1", "<FEFF00440041004E004600450020006E00BA00200031>"},
      {"a\tb", "<FEFF006100090062>"},
      {"\x7F", "<FEFF007F>"},
      {"€", "<FEFF20AC>"},
      {"\U0001F600", "<FEFFD83DDE00>"},
      // Bytes that are not UTF-8 (a Windows-1252 "É") read as U+FFFD.
      {"S\xC9RIE", "<FEFF0053FFFD005200490045>"},
      {"a\xC3", "<FEFF0061FFFD>"},
  };
  for (const Case& c : cases) {
    std::string out = "/Title";
    pdf::AppendTextString(out, c.text);
    EXPECT_EQ(out, "/Title" + c.bytes) << c.text;
  }
  // A name at the longest the invoice allows, 60 characters.
  std::string longest, expected = "<FEFF";
  for (int i = 0; i < 60; ++i) {
    longest += "Á";
    expected += "00C1";
  }
  std::string out;
  pdf::AppendTextString(out, longest);
  EXPECT_EQ(out, expected + ">");
}

TEST(PdfSyntax, ReferencesAndHexadecimal) {
  std::string out;
  pdf::AppendRef(out, pdf::Ref{12});
  EXPECT_EQ(out, "12 0 R");
  struct Case {
    char32_t value;
    std::string hex4, utf16;
  };
  const Case cases[] = {
      {0, "0000", "0000"},
      {0x1F, "001F", "001F"},
      {U'€', "20AC", "20AC"},
      {0xFFFF, "FFFF", "FFFF"},
      {U'\U00010000', "0000", "D800DC00"},
      {U'\U0010FFFF', "FFFF", "DBFFDFFF"},
  };
  for (const Case& c : cases) {
    std::string hex4, utf16;
    pdf::AppendHex4(hex4, c.value);
    pdf::AppendUtf16Hex(utf16, c.value);
    EXPECT_EQ(hex4, c.hex4) << static_cast<unsigned>(c.value);
    EXPECT_EQ(utf16, c.utf16) << static_cast<unsigned>(c.value);
  }
  // A run's glyphs, after what the line already holds.
  std::string run = "<";
  pdf::AppendGlyphsHex(run, {});
  const report::Glyph glyphs[] = {{.id = 0}, {.id = 0x1F}, {.id = 0x20AC}, {.id = 0xFFFF}};
  pdf::AppendGlyphsHex(run, glyphs);
  EXPECT_EQ(run, "<0000001F20ACFFFF");
}

}  // namespace
}  // namespace platform
