// The DANFE drawn with the installed fonts: pictures of its sheets to look at
// beside the layout's tables, and the text of a long invoice's PDF read back
// by an independent tool.

#include "tests/support/render.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "danfe/danfe.h"
#include "danfe/test_invoice.h"
#include "platform/pdf/truetype.h"
#include "tests/support/gui.h"
#include "tests/support/harness.h"
#include "tests/support/logos.h"
#include "tests/support/sheets.h"

namespace danfe {
namespace {

using testing::InvoiceFile;
using testing::RandomDescription;

// The folder the pictures and the PDF are written to, from the DANFE_TEST_OUTPUT macro; each test
// creates it before writing.
const std::filesystem::path kOutput = DANFE_TEST_OUTPUT;

// A program folder that holds one logo.bmp: a blue frame around grey.
std::optional<report::Picture> LogoFolder(const invoice::IniFile& data) {
  // Pixels are pushed row by row, so pixel (x, y) sits at index y * 120 + x.
  report::RgbaImage image{.width = 120, .height = 40, .pixels = {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The frame is 3 pixels wide: columns 0 to 2 and 117 to 119, rows 0 to 2 and 37 to 39.
      const bool edge = x < 3 || y < 3 || x >= image.width - 3 || y >= image.height - 3;
      image.pixels.push_back(edge ? 0xff2050c0 : 0xffc8c8c8);
    }
  }
  // The folder is asked for the name LogoFileName reads from the data; SixtyItems sets
  // NomeLogoDanfe to logo.bmp.
  return support::FolderWithLogo("logo.bmp", report::Picture(std::move(image)))(LogoFileName(data));
}

// Both passes of a run: the first counts the sheets for the sheet label.
report::Document Print(Danfe& danfe) { return support::MakeSheets(danfe); }

// The GUI application is ensured first, then a fresh set of font metrics is made for each Danfe.
std::shared_ptr<const report::FontMetrics> RealFonts() {
  support::EnsureGuiApplication();
  return std::make_shared<platform::FontFileMetrics>();
}

// Sixty items; those where i % 7 == 3 (3, 10, 17, ..., 59, nine of them) get a much longer
// description.
InvoiceFile SixtyItems() {
  InvoiceFile file;
  file.Set("DadosNota", "NomeLogoDanfe", "logo.bmp");
  file.Set("infAdic", "infCpl",
           "PEDIDO 778 DE 28/12/2012. ICMS RECOLHIDO POR SUBSTITUI\xC7\xC3O TRIBUT\xC1RIA "
           "CONFORME O REGULAMENTO DO ICMS DO ESTADO. MERCADORIA ENTREGUE NO ENDERE\xC7O DO "
           "DESTINAT\xC1RIO.");
  for (int i = 1; i <= 60; ++i) {
    std::string description = "CADEIRA DE PINUS MODELO " + std::to_string(i);
    if (i % 7 == 3)
      description +=
          " COM ASSENTO ESTOFADO EM TECIDO AZUL E ENCOSTO ALTO REFOR\xC7"
          "ADO, ACABAMENTO EM VERNIZ";
    file.AddItem(InvoiceFile::Code(i), description);
  }
  return file;
}

// Each case changes one value of the same sixty-item file, or only the output, and every case must
// give exactly two sheets, each written as a PNG.
TEST(RenderTest, SheetsOfSixtyItemsAsPictures) {
  struct Case {
    const char* name;
    void (*change)(InvoiceFile&);
    Output output = Output::kPrintDialog;
  };
  const Case cases[] = {
      {"default", [](InvoiceFile&) {}},
      {"valmore", [](InvoiceFile& f) { f.Set("emit", "xFant", "VALMORE"); }},
      {"wide-logo", [](InvoiceFile& f) { f.Set("emit", "CNPJ", "27364819000145"); }},
      {"trevan", [](InvoiceFile& f) { f.Set("emit", "xFant", "TREVANEQUIPAMENTOS"); }},
      {"preview", [](InvoiceFile&) {}, Output::kPreview},
  };
  std::filesystem::create_directories(kOutput);
  for (const Case& c : cases) {
    // A fresh file, data and Danfe for each case, so no change carries into the next.
    InvoiceFile file = SixtyItems();
    c.change(file);
    const invoice::IniFile data = file.Parse();
    Danfe danfe(RealFonts());
    danfe.Fill(data, c.output, LogoFolder(data));
    const report::Document doc = Print(danfe);
    ASSERT_EQ(doc.pages.size(), 2u) << c.name;
    for (const report::Page& page : doc.pages) {
      const std::filesystem::path path =
          kOutput / ("danfe-" + std::string(c.name) + "-" + std::to_string(page.number()) + ".png");
      support::WritePng(doc, page, 100, path.string());
      const QImage image(QString::fromStdString(path.string()));
      EXPECT_EQ(image.width(), 827) << path;  // 210 mm at 100 dpi
      // 1169 pixels at 100 dpi is about 297 mm.
      EXPECT_EQ(image.height(), 1169) << path;
    }
  }
}

TEST(RenderTest, EveryItemOfALongInvoiceIsInThePdf) {
  // A fixed seed gives the same 200 descriptions on every run.
  std::mt19937 random(20130102);
  InvoiceFile file;
  for (int i = 1; i <= 200; ++i) {
    const std::string description = RandomDescription(random, 1, 12, 14);
    file.AddItem(InvoiceFile::Code(i), description);
  }
  const invoice::IniFile data = file.Parse();
  Danfe danfe(RealFonts());
  danfe.Fill(data, Output::kPrintDialog, LogoFolder(data));
  const report::Document doc = Print(danfe);
  const int sheets = static_cast<int>(doc.pages.size());
  // Two hundred items must spread over at least four sheets.
  ASSERT_GE(sheets, 4);
  std::filesystem::create_directories(kOutput);
  const std::filesystem::path pdf = kOutput / "danfe-200-items.pdf";
  platform::WritePdfFile(doc, pdf.string());
  // Read back with poppler's pdftotext, one of the independent tools the
  // tests trust.
  const std::string text = e2e::PdfText(pdf, e2e::TextOrder::kRaw);
  ASSERT_FALSE(text.empty()) << "pdftotext gave nothing for " << pdf;

  std::map<std::string, int> codes;
  // Each InvoiceFile::Code(i) must match this pattern for the count below to find it.
  const std::regex code("\\bP[0-9]{4}\\b");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), code); it != std::sregex_iterator();
       ++it) {
    ++codes[it->str()];
  }
  // There must be 200 distinct codes, each seen once, so no item is dropped and none is repeated
  // across sheets.
  EXPECT_EQ(codes.size(), 200u);
  for (int i = 1; i <= 200; ++i) EXPECT_EQ(codes[InvoiceFile::Code(i)], 1) << InvoiceFile::Code(i);
  // Sheets are separated by form feeds.
  std::vector<std::string> pages(1);
  // Text before the first form feed is sheet 1, and each form feed starts another; a trailing form
  // feed leaves an empty last entry, hence the check for at least as many entries as sheets rather
  // than equal.
  for (char c : text) {
    if (c == '\f') {
      pages.emplace_back();
    } else {
      pages.back() += c;
    }
  }
  ASSERT_GE(pages.size(), static_cast<size_t>(sheets));
  for (int s = 1; s <= sheets; ++s) {
    // Sheet 2 of 4 must show "FL 2/4"; the total is known because Print's first pass counts the
    // sheets.
    const std::string label = "FL " + std::to_string(s) + "/" + std::to_string(sheets);
    EXPECT_NE(pages[s - 1].find(label), std::string::npos) << label;
  }
}

}  // namespace
}  // namespace danfe
