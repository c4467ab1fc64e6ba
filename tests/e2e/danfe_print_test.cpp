// The head of a real DANFE through the whole way to paper: the program, the
// print system's CUPS-PDF queue, and the PDF it writes, read back with
// poppler's tools and compared with our own layout of the same invoice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "danfe/barcode.h"
#include "danfe/danfe.h"
#include "danfe/output_choice.h"
#include "invoice/ini_reader.h"
#include "platform/pdf/truetype.h"
#include "tests/support/gui.h"
#include "tests/support/harness.h"
#include "tests/support/sheets.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

class DanfePrintTest : public PrintServerTest {
 protected:
  static void SetUpTestSuite() {
    StartPrintServer({"PDFCreator"}, "PDFCreator");
    support::EnsureGuiApplication();
  }

  static std::string Fixture() {
    std::ifstream in(SourceDir() / "tests/fixtures/invoice_head.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // The first [Danfe] section counts, so this one overrides the fixture's.
    return "[Danfe]\r\nExportar=S\r\n" + s.str();
  }

  // What the layout puts on the pages, with the real fonts, as the program's
  // last pass does.
  static report::Document Layout(const std::string& invoice) {
    danfe::Danfe danfe(std::make_shared<platform::FontFileMetrics>());
    const invoice::IniFile data = invoice::IniFile::Parse(invoice);
    danfe.Fill(data, danfe::ChooseOutput(data).output);
    return support::MakeSheets(danfe);
  }

  fs::path Print(const std::string& invoice) {
    const auto file = dir_.Write("nota.ini", invoice);
    const Result r =
        Exec({DanfeBinary(), file.string()}, {{"CUPS_SERVER", cups().server()}, {"DISPLAY", ""}});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto pdfs = cups().Pdfs("PDFCreator");
    if (pdfs.size() != 1) throw std::runtime_error("no PDF");
    return pdfs.front();
  }

  TempDir dir_;
};

TEST_F(DanfePrintTest, TextSitsWhereTheLayoutPutIt) {
  const std::string invoice = Fixture();
  const report::Document layout = Layout(invoice);
  const fs::path pdf = Print(invoice);
  const auto pages = PdfWords(pdf);
  ASSERT_EQ(pages.size(), layout.pages.size());
  Exec({"/usr/bin/pdftoppm", "-png", "-r", "100", "-f", "1", "-l", "1", pdf.string(),
        (TestOutputDir() / "danfe-head-page").string()});

  platform::FontFileMetrics metrics;
  int compared = 0;
  for (const report::PageItem& item : layout.pages[0].items()) {
    const auto* run = std::get_if<report::TextRun>(&item);
    if (!run || run->text.empty() || run->text.find(' ') != std::string::npos) continue;
    const std::string& text = run->text;
    const report::FaceMetrics face = metrics.Measure(run->font);
    const double bottom = (run->baseline + face.descent).value();
    auto distance = [&](const PdfWord& w) {
      return std::abs(w.x_min - run->x.value()) + std::abs(w.y_max - bottom);
    };
    const PdfWord* best = nullptr;
    for (const PdfWord& w : pages[0])
      if (w.text == text && (!best || distance(w) < distance(*best))) best = &w;
    ASSERT_NE(best, nullptr) << text;
    SCOPED_TRACE(text);
    // Within 0.2 mm: start, end and bottom of the line. The top is the
    // ascent that the queue's PDF renderer writes for the fonts it embeds
    // anew, not where the glyphs stand.
    EXPECT_NEAR(best->x_min, run->x.value(), 2);
    EXPECT_NEAR(best->x_max, (run->x + run->width).value(), 2);
    EXPECT_NEAR(best->y_max, (run->baseline + face.descent).value(), 2);
    ++compared;
  }
  EXPECT_GT(compared, 100);

  // Design places: left edges at 7.0 mm + the element's left, tops at the
  // band's top + the element's; right-aligned money ending at its box's edge.
  auto find = [&](const std::string& text, double near_y_mm) -> const PdfWord* {
    const PdfWord* best = nullptr;
    for (const PdfWord& w : pages[0])
      if (w.text == text &&
          (!best || std::abs(w.y_min - near_y_mm * 10) < std::abs(best->y_min - near_y_mm * 10)))
        best = &w;
    return best;
  };
  struct Place {
    std::string word;
    double x_mm;    // left edge, or right edge when right-aligned
    double top_mm;  // the label's top; the word's box starts there
    bool right = false;
  };
  const double stub = 6.0, emitter = 24.1, recipient = 78.2;
  const Place places[] = {
      {"FL", 7.0 + 88.6, emitter + 31.8},         {"DANFE", 7.0 + 91.1, emitter + 0.2},
      {"CONTROLE", 7.0 + 120.6, emitter + 0.6},   {"NATUREZA", 7.0 + 0.2, emitter + 39.9},
      {"300,00", 7.0 + 154.0, stub + 11.2, true},
  };
  for (const Place& p : places) {
    const PdfWord* w = find(p.word, p.top_mm);
    ASSERT_NE(w, nullptr) << p.word;
    // Heights are the layout's own, checked word by word above.
    EXPECT_NEAR(p.right ? w->x_max : w->x_min, p.x_mm * 10, 2) << p.word;
  }
  (void)recipient;

  const std::string text = PdfText(pdf);
  for (const char* expected : {"Nº. 000.001.234", "SÉRIE 001", "FL 1/1",
                               "RUA A, 100 CENTRO - PORTO ALEGRE - RS - Cep: 90000-000"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  size_t count = 0;
  for (size_t at = 0; (at = text.find("SEM VALOR FISCAL", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 2u);
}

// What a printer gets is what the PDF file holds: the example invoice sent
// to the queue and written with ArquivoPDF, word for word, each within
// 0.1 mm (start, end and bottom; see above for the top).
// What reaches paper is the file's sheets, word for word: the example, and
// additional data that continues on the next sheet.
TEST_F(DanfePrintTest, PrintedSheetsMatchThePdfFile) {
  for (const char* source : {"examples/nota.ini", "danfe/testdata/longest_notes.ini"}) {
    SCOPED_TRACE(source);
    cups().Clear();
    std::ifstream in(SourceDir() / source, std::ios::binary);
    std::stringstream example;
    example << in.rdbuf();
    const fs::path printed = Print("[Danfe]\r\nExportar=S\r\n" + example.str());
    const fs::path file = dir_.path() / "nota.pdf";
    const auto ini =
        dir_.Write("file.ini", "[Danfe]\r\nArquivoPDF=" + file.string() + "\r\n" + example.str());
    const Result r = Exec({DanfeBinary(), ini.string()}, {{"DISPLAY", ""}});
    ASSERT_EQ(r.status, 0) << r.err;

    auto on_paper = PdfWords(printed);
    const auto in_file = PdfWords(file);
    ASSERT_EQ(on_paper.size(), in_file.size());
    int compared = 0;
    for (size_t p = 0; p < in_file.size(); ++p) {
      // The renderer may draw in another order: each word of the file is
      // matched with the nearest word of the same text on paper, once.
      std::vector<PdfWord>& left = on_paper[p];
      EXPECT_EQ(left.size(), in_file[p].size()) << "page " << p + 1;
      for (const PdfWord& b : in_file[p]) {
        auto distance = [&](const PdfWord& a) {
          return std::abs(a.x_min - b.x_min) + std::abs(a.y_max - b.y_max);
        };
        auto best = left.end();
        for (auto a = left.begin(); a != left.end(); ++a)
          if (a->text == b.text && (best == left.end() || distance(*a) < distance(*best))) best = a;
        ASSERT_NE(best, left.end()) << "page " << p + 1 << ": " << b.text;
        SCOPED_TRACE(b.text);
        EXPECT_NEAR(best->x_min, b.x_min, 1);
        EXPECT_NEAR(best->x_max, b.x_max, 1);
        EXPECT_NEAR(best->y_max, b.y_max, 1);
        left.erase(best);
        ++compared;
      }
    }
    EXPECT_GT(compared, 200);
  }
  // The continued data: its part on each sheet, the protocol line on the last.
  const std::string text = PdfText(cups().Pdfs("PDFCreator").front());
  const size_t continues = text.find("(CONTINUA NA FOLHA SEGUINTE)");
  const size_t second_sheet = text.find("FL 2/2");
  ASSERT_NE(continues, std::string::npos);
  ASSERT_NE(second_sheet, std::string::npos);
  EXPECT_LT(continues, second_sheet);
  EXPECT_GT(text.find("Protocolo:"), second_sheet);
}

// The barcode at natural size: one bitmap pixel is 1/96 inch, so a raster of
// the page at 192 dpi shows each module two pixels wide.
TEST_F(DanfePrintTest, BarcodeReachesPaperAtNaturalSize) {
  const fs::path pdf = Print(Fixture());
  const auto raster = dir_.path() / "page";
  Exec({"/usr/bin/pdftoppm", "-gray", "-r", "192", "-f", "1", "-l", "1", pdf.string(),
        raster.string()});
  fs::path pgm;
  for (const auto& e : fs::directory_iterator(dir_.path()))
    if (e.path().extension() == ".pgm") pgm = e.path();
  ASSERT_FALSE(pgm.empty());
  std::ifstream in(pgm, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
  auto dark = [&](double x_px, double y_px) {
    return pixels[static_cast<size_t>(y_px) * width + static_cast<size_t>(x_px)] < 128;
  };
  const double px_per_mm = 192 / 25.4;
  const double x0 = (7.0 + 121.7) * px_per_mm;
  const double y0 = (24.1 + 4.2) * px_per_mm;
  const report::MonoBitmap bars = danfe::MakeAccessKeyBarcode("");  // ID present and empty
  // The 17.5 mm box shows the bitmap's top 66 rows; the bars below are cut.
  for (int module = 0; module < 60; ++module) {
    for (int row : {2, 33, 64, 68, 78}) {
      EXPECT_EQ(dark(x0 + module * 2 + 1, y0 + row * 2 + 1), row < 66 && bars.black(module, row))
          << "module " << module << " row " << row;
    }
  }
}

// The logo lies beside the program. The program is copied alone into a
// folder of the test's own: raster logos and every direct mode need none of
// its desktop module, and no decoder adds a word to the program's messages.
TEST_F(DanfePrintTest, LogoFromTheProgramsFolder) {
  const fs::path program = dir_.path() / "danfe";
  fs::copy_file(DanfeBinary(), program);
  QImage logo(200, 120, QImage::Format_RGB32);
  logo.fill(QColor(0, 0, 0));
  for (const auto& [name, format] : {std::pair<const char*, const char*>{"LOGO.JPG", "JPEG"},
                                     {"logo.bmp", "BMP"},
                                     {"logo.png", "PNG"}}) {
    ASSERT_TRUE(logo.save(QString::fromStdString((dir_.path() / name).string()), format));
  }
  ASSERT_TRUE(
      logo.scaled(32, 32).save(QString::fromStdString((dir_.path() / "logo.ico").string()), "ICO"));
  dir_.Write("logo.gif", BlackGif());
  dir_.Write("broken.jpg", ")r not a picture");
  dir_.Write("logo.wmf", std::string(300, '\x55'));
  const std::string message = "Erro: Não foi possível carregar imagem, tipo inválido.\n";
  struct Case {
    std::string name;
    std::string options;
    std::string err;  // once per report pass: two passes to a printer
    bool dark_logo;
  };
  const fs::path file = dir_.path() / "nota.pdf";
  const std::string to_file = "ArquivoPDF=" + file.string() + "\n";
  const Case cases[] = {
      {"LOGO.JPG", "Exportar=S\n", "", true},
      {"LOGO.JPG", "LayoutIden=quirena\n", "", true},
      {"LOGO.JPG", "showSetup=N\n", "", true},
      {"LOGO.JPG", to_file, "", true},
      {"logo.bmp", "Exportar=S\n", "", true},
      {"logo.ico", "Exportar=S\n", "", true},
      {"logo.gif", "Exportar=S\n", "", true},
      {"logo.gif", to_file, "", true},
      {"logo.jpg", "Exportar=S\n", "", false},  // file names do compare with case: no such file
      {"logo.png", "Exportar=S\n", message + message, false},
      {"broken.jpg", "Exportar=S\n", message + message, false},
      {"broken.jpg", to_file, message + message, false},
      // A metafile needs the desktop module, which this copy does not have.
      {"logo.wmf", "Exportar=S\n", message + message, false},
      {"missing.bmp", "Exportar=S\n", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.options);
    cups().Clear();
    fs::remove(file);
    const auto ini = dir_.Write(
        "nota.ini", "[Danfe]\n" + c.options + "[DadosNota]\nNomeLogoDanfe=" + c.name + "\n");
    const Result r =
        Exec({program.string(), ini.string()}, {{"CUPS_SERVER", cups().server()}, {"DISPLAY", ""}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    const auto pdfs = cups().Pdfs("PDFCreator");
    const bool printed = c.options != to_file;
    ASSERT_EQ(pdfs.size(), printed ? 1u : 0u);
    // The middle of the logo box, 7.0 + 0.6 + 35.9 / 2 mm across, 24.1 + 0.4 + 22.5 / 2 down.
    const auto raster = dir_.path() / "logo-page";
    Exec({"/usr/bin/pdftoppm", "-gray", "-r", "50", "-f", "1", "-l", "1", "-singlefile",
          (printed ? pdfs.front() : file).string(), raster.string()});
    QImage page(QString::fromStdString(raster.string() + ".pgm"));
    ASSERT_FALSE(page.isNull());
    const QPoint middle(static_cast<int>((7.0 + 0.6 + 35.9 / 2) * 50 / 25.4),
                        static_cast<int>((24.1 + 0.4 + 22.5 / 2) * 50 / 25.4));
    EXPECT_EQ(qGray(page.pixel(middle)) < 64, c.dark_logo);
  }
}

// The print client and the picture decoders are opened when a run first
// needs them: a run that writes a PDF without a logo opens none, and one
// that cannot open what it needs says which library, prints nothing and
// fails. Broken copies of them stand in the loader's path.
TEST_F(DanfePrintTest, LibrariesAreOpenedWhenARunNeedsThem) {
  const fs::path program = dir_.path() / "danfe";
  fs::copy_file(DanfeBinary(), program);
  dir_.Write("logo.gif", BlackGif());
  QImage black(40, 20, QImage::Format_RGB32);
  black.fill(QColor(0, 0, 0));
  ASSERT_TRUE(black.save(QString::fromStdString((dir_.path() / "logo.jpg").string()), "JPEG"));
  const fs::path broken = dir_.path() / "broken";
  fs::create_directory(broken);
  for (const char* library : {"libcups.so.2", "libgdk_pixbuf-2.0.so.0", "libjpeg.so.62"})
    dir_.Write("broken/" + std::string(library), "");
  const auto not_loaded = [&](const std::string& library) {
    return "Danfe: Não foi possível carregar a biblioteca \"" + library +
           "\": " + (broken / library).string() + ": file too short.\n";
  };
  struct Case {
    std::string options;
    std::string logo;
    int status;
    std::string err;
  };
  const fs::path file = dir_.path() / "nota.pdf";
  const std::string to_file = "ArquivoPDF=" + file.string() + "\n";
  const Case cases[] = {
      {to_file, "", 0, ""},
      {to_file, "logo.gif", 1, not_loaded("libgdk_pixbuf-2.0.so.0")},
      // A JPEG logo needs libjpeg alone.
      {to_file, "logo.jpg", 1, not_loaded("libjpeg.so.62")},
      {"Exportar=S\n", "", 1, not_loaded("libcups.so.2")},
      {"Exportar=S\n", "logo.gif", 1, not_loaded("libgdk_pixbuf-2.0.so.0")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options + c.logo);
    cups().Clear();
    fs::remove(file);
    const auto ini = dir_.Write(
        "nota.ini", "[Danfe]\n" + c.options + "[DadosNota]\nNomeLogoDanfe=" + c.logo + "\n");
    const Result r = Exec(
        {program.string(), ini.string()},
        {{"CUPS_SERVER", cups().server()}, {"DISPLAY", ""}, {"LD_LIBRARY_PATH", broken.string()}});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(cups().Pdfs("PDFCreator").empty());
    EXPECT_EQ(fs::exists(file), c.status == 0);
  }
}

}  // namespace
}  // namespace e2e
