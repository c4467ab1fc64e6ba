// ArquivoPDF: the DANFE written as a PDF file, without any print system.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/metafiles.h"

namespace e2e {
namespace {

std::string Invoice(int items, const std::string& danfe_options) {
  std::string file = "[ide]\nnNF=77\nserie=2\n[emit]\nxNome=EMITENTE DE TESTE\n[Danfe]\n" +
                     danfe_options + "[DadosNota]\nnum_itens_na_nota=" + std::to_string(items) +
                     "\n";
  for (int i = 1; i <= items; ++i)
    file += "[det nItem=" + std::to_string(i) + "]\ncProd=COD" + std::to_string(i) +
            "\nxProd=ITEM\nqCom=1\nvUnCom=1.00\nvProd=1.00\n";
  return file;
}

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// No display and no print server: a PDF file needs neither.
const std::map<std::string, std::string> kBare = {
    {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"CUPS_SERVER", "/nonexistent/cups.sock"}};

TEST(PdfFileTest, WritesTheWholeDanfe) {
  TempDir dir;
  const auto pdf = dir.path() / "saída com espaço.pdf";
  const auto ini =
      dir.Write("nota.ini", Invoice(85, "Exportar=S\nArquivoPDF=" + dir.path().string() +
                                            "/sa\xED"
                                            "da com espa\xE7o.pdf\n"));
  const Result r = Exec({DanfeBinary(), ini.string()}, kBare);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"nota.ini", "saída com espaço.pdf"}));

  const auto info = PdfInfo(pdf);
  EXPECT_EQ(info.at("Title"), "DANFE");
  EXPECT_EQ(info.at("Pages"), "3");
  EXPECT_EQ(info.at("Page size"), "595.276 x 841.89 pts (A4)");  // 210 x 297 mm
  const std::string text = PdfText(pdf);
  for (const char* word : {"FL 1/3", "FL 3/3", "EMITENTE DE TESTE", "SÉRIE 002"})
    EXPECT_NE(text.find(word), std::string::npos) << word;

  // Both faces embedded; only the glyphs in use, so the whole file stays far
  // below the size of the two font files alone (about 750 kB).
  const Result fonts = Exec({"/usr/bin/pdffonts", pdf.string()});
  std::istringstream lines(fonts.out);
  std::string line;
  int font_lines = 0;
  while (std::getline(lines, line)) {
    if (line.find("LiberationSerif") == std::string::npos) continue;
    ++font_lines;
    EXPECT_NE(line.find(" yes "), std::string::npos) << line;
  }
  EXPECT_EQ(font_lines, 2) << fonts.out;
  EXPECT_LT(std::filesystem::file_size(pdf), 150u * 1024);
  const Result check = Exec({"/usr/bin/qpdf", "--check", pdf.string()});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST(PdfFileTest, FailuresLeaveTheEarlierFile) {
  TempDir dir;
  const auto pdf = dir.Write("danfe.pdf", "earlier file");
  struct Case {
    std::string options;
    std::string extra;  // more data file lines
    std::string message;
  };
  const std::string path = pdf.string();
  const Case cases[] = {
      // The preview comes first, and needs a window.
      {"Preview=S\nArquivoPDF=" + path + "\n", "",
       "Danfe: A opção Preview=S precisa de uma janela, mas não há tela gráfica (DISPLAY); "
       "nada foi impresso.\n"},
      // A step before the output fails.
      {"ArquivoPDF=" + path + "\n", "[ide]\nserie=\n", "Danfe: '' is not a valid integer value.\n"},
  };
  for (const auto& c : cases) {
    const auto ini = dir.Write("nota.ini", c.extra + Invoice(3, c.options));
    const Result r = Exec({DanfeBinary(), ini.string()}, kBare);
    EXPECT_EQ(r.status, 1) << c.options;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(Read(pdf), "earlier file");
  }
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"danfe.pdf", "nota.ini"}));
}

TEST(PdfFileTest, UnwritableFolders) {
  TempDir dir;
  const std::string missing = (dir.path() / "no such folder" / "danfe.pdf").string();
  Result r =
      Exec({DanfeBinary(), dir.Write("a.ini", Invoice(1, "ArquivoPDF=" + missing + "\n"))}, kBare);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Danfe: Não foi possível gravar o PDF \"" + missing +
                       "\": No such file or directory.\n");

  const std::string folder_target = dir.path().string();
  r = Exec({DanfeBinary(), dir.Write("b.ini", Invoice(1, "ArquivoPDF=" + folder_target + "/\n"))},
           kBare);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Danfe: Não foi possível gravar o PDF \"" + folder_target + "/\": Is a directory.\n");

  // A folder the user may not write, with an earlier PDF in it: run as an
  // ordinary user, since root writes everywhere.
  const auto locked = dir.path() / "locked";
  std::filesystem::create_directories(locked);
  std::ofstream(locked / "danfe.pdf") << "earlier file";
  const auto ini =
      dir.Write("c.ini", Invoice(1, "ArquivoPDF=" + (locked / "danfe.pdf").string() + "\n"));
  ::chmod(locked.c_str(), 0555);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(ini.c_str(), 0644);
  std::vector<std::string> argv = {DanfeBinary(), ini.string()};
  if (::geteuid() == 0)
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  r = Exec(argv, kBare);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Danfe: Não foi possível gravar o PDF \"" + (locked / "danfe.pdf").string() +
                       "\": Permission denied.\n");
  EXPECT_EQ(Read(locked / "danfe.pdf"), "earlier file");
  EXPECT_EQ(Entries(locked), (std::vector<std::string>{"danfe.pdf"}));
  ::chmod(locked.c_str(), 0755);
}

// One item of a data file: what a test sets over plain values.
std::string Item(int n, const std::map<std::string, std::string>& keys) {
  std::map<std::string, std::string> item = {{"cProd", "COD" + std::to_string(n)},
                                             {"xProd", "ITEM" + std::to_string(n)},
                                             {"NCM", "94016100"},
                                             {"CFOP", "5101"},
                                             {"uCom", "UN"},
                                             {"qCom", "1.0000"},
                                             {"vUnCom", "1.00"},
                                             {"vProd", "1.00"}};
  for (const auto& [key, value] : keys) item[key] = value;
  std::string text = "[det nItem=" + std::to_string(n) + "]\n";
  for (const auto& [key, value] : item) text += key + "=" + value + "\n";
  return text;
}

std::string WithItems(const std::vector<std::map<std::string, std::string>>& items,
                      const std::string& danfe_options) {
  std::string file = "[emit]\nCRT=3\n[Danfe]\n" + danfe_options +
                     "[DadosNota]\nnum_itens_na_nota=" + std::to_string(items.size()) + "\n";
  for (size_t i = 0; i < items.size(); ++i) file += Item(static_cast<int>(i) + 1, items[i]);
  return file;
}

// The PDF a run writes for an invoice of these items, as words of its pages.
std::vector<std::vector<PdfWord>> PrintedWords(
    const TempDir& dir, const std::vector<std::map<std::string, std::string>>& items) {
  const auto pdf = dir.path() / "danfe.pdf";
  std::filesystem::remove(pdf);
  const auto ini = dir.Write("nota.ini", WithItems(items, "ArquivoPDF=" + pdf.string() + "\n"));
  const Result r = Exec({DanfeBinary(), ini.string()}, kBare);
  EXPECT_EQ(r.status, 0) << r.err;
  return PdfWords(pdf);
}

// The words of a page whose line starts within 1 mm of the given word's,
// overlapping [left, right].
std::vector<PdfWord> WordsBeside(const std::vector<PdfWord>& page, const PdfWord& row, double left,
                                 double right) {
  std::vector<PdfWord> found;
  for (const PdfWord& w : page) {
    if (std::abs(w.y_min - row.y_min) < 10 && w.x_max > left && w.x_min < right) found.push_back(w);
  }
  return found;
}

// Every value of the item grid prints whole, on its row and in its column's
// box: right-aligned values end at its right edge; a value wider than the box
// is condensed to fill it from edge to edge. The code column shows the GTIN,
// or the item's own code when it has none.
TEST(PdfFileTest, ItemValuesPrintWholeInTheirBoxes) {
  struct Column {
    double left, width;  // mm from the sheet's left edge
    bool right;
  };
  constexpr Column kCode{7.0 + 0.4, 14.2, false}, kUnit{7.0 + 106.9, 3.7, false},
      kQuantity{7.0 + 115.8, 7.8, true}, kUnitValue{7.0 + 126.1, 11.7, true},
      kTotal{7.0 + 139.2, 13.2, true}, kIcmsBase{7.0 + 154.0, 6.8, true},
      kIcms{7.0 + 162.3, 11.2, true}, kIpi{7.0 + 174.4, 7.9, true},
      kIcmsRate{7.0 + 184.1, 5.5, true}, kIpiRate{7.0 + 192.2, 6.0, true};
  // NF-e money has at most 13 integer digits and 2 decimals.
  const std::string kLargest = "9999999999999.99";
  const std::string kLargestPrinted = "9.999.999.999.999,99";
  struct Case {
    Column column;
    std::map<std::string, std::string> keys;  // of the item
    std::string printed;
    bool condensed;
  };
  const Case cases[] = {
      {kIcmsBase, {{"ICMS_vBC", "45265.35"}}, "45.265,35", true},
      {kIcmsBase, {{"ICMS_vBC", "13937.53"}}, "13.937,53", true},
      {kIcmsBase, {{"ICMS_vBC", "1851851.70"}}, "1.851.851,70", true},
      {kIcmsBase, {{"ICMS_vBC", "1234.50"}}, "1.234,50", false},
      {kIcmsBase, {{"ICMS_vBC", kLargest}}, kLargestPrinted, true},
      {kIcms, {{"ICMS_vICMS", kLargest}}, kLargestPrinted, true},
      {kIcms, {{"ICMS_vICMS", "7695.11"}}, "7.695,11", false},
      {kIpi, {{"IPI_vIPI", "92592.59"}}, "92.592,59", true},
      {kIpi, {{"IPI_vIPI", kLargest}}, kLargestPrinted, true},
      {kTotal, {{"vProd", kLargest}}, kLargestPrinted, true},
      {kTotal, {{"vProd", "4183.33"}}, "4.183,33", false},
      {kIcmsRate, {{"ICMS_pICMS", "17.00"}}, "17,00", false},
      {kIcmsRate, {{"ICMS_pICMS", kLargest}}, kLargestPrinted, true},
      {kIpiRate, {{"IPI_pIPI", kLargest}}, kLargestPrinted, true},
      {kQuantity, {{"qCom", "700.0000"}}, "700.0000", true},
      {kQuantity, {{"qCom", "1200.0000"}}, "1200.0000", true},
      {kQuantity, {{"qCom", "2.0000"}}, "2.0000", false},
      {kQuantity, {{"qCom", "1.2345678901"}}, "1.2345678901", true},
      {kUnitValue, {{"vUnCom", "5.9761904762"}}, "5.9761904762", true},
      {kUnitValue, {{"vUnCom", "25.0000"}}, "25.0000", false},
      {kUnit, {{"uCom", "UNID"}}, "UNID", true},
      {kUnit, {{"uCom", "UN"}}, "UN", false},
      {kCode, {{"cProd", "ABCDEFGHIJKLMN"}}, "ABCDEFGHIJKLMN", true},
      // Items without a GTIN show their own code, whatever blanks surround
      // the text that says so; any other text is a GTIN.
      {kCode, {{"cEAN", "SEM GTIN"}, {"cProd", "P-101"}}, "P-101", false},
      {kCode, {{"cEAN", " SEM GTIN "}, {"cProd", "P-102"}}, "P-102", false},
      {kCode, {{"cEAN", "sem gtin"}, {"cProd", "P-103"}}, "sem gtin", false},
      {kCode, {{"cEAN", ""}, {"cProd", "P-104"}}, "P-104", false},
      {kCode, {{"cEAN", "7891234567895"}, {"cProd", "P-105"}}, "7891234567895", false},
  };
  std::vector<std::map<std::string, std::string>> items;
  for (const Case& c : cases) items.push_back(c.keys);
  TempDir dir;
  const auto pages = PrintedWords(dir, items);
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.printed);
    // The row is the one of the item's description, on whichever sheet.
    const std::string description = "ITEM" + std::to_string(i + 1);
    const std::vector<PdfWord>* page = nullptr;
    std::vector<PdfWord>::const_iterator row;
    for (const std::vector<PdfWord>& p : pages) {
      row = std::ranges::find(p, description, &PdfWord::text);
      if (row != p.end()) {
        page = &p;
        break;
      }
    }
    ASSERT_NE(page, nullptr);
    const double left = c.column.left * 10, right = left + c.column.width * 10;
    const std::vector<PdfWord> words = WordsBeside(*page, *row, left, right);
    ASSERT_FALSE(words.empty());
    std::string text = words.front().text;
    for (size_t w = 1; w < words.size(); ++w) text += " " + words[w].text;
    EXPECT_EQ(text, c.printed);
    const double x_min = words.front().x_min, x_max = words.back().x_max;
    // Within 0.2 mm of the edges the value is anchored at.
    if (c.condensed || !c.column.right) {
      EXPECT_NEAR(x_min, left, 2);
    }
    if (c.condensed || c.column.right) {
      EXPECT_NEAR(x_max, right, 2);
    }
    EXPECT_GE(x_min, left - 2);
    EXPECT_LE(x_max, right + 2);
  }
}

// Descriptions that wrap over two lines of the item grid.
const char* const kTwoLineDescriptions[] = {
    "CADEIRA DE PINUS COM ASSENTO ESTOFADO EM TECIDO AZUL, ENCOSTO ALTO E PES COM PONTEIRAS DE "
    "BORRACHA",
    "MESA DE PINUS PARA QUATRO LUGARES COM TAMPO ENVERNIZADO E PES TORNEADOS, COM KIT",
    "BANQUETA ALTA DE PINUS COM APOIO PARA OS PES, ASSENTO REDONDO DE 35 CM E ACABAMENTO EM "
    "VERNIZ FOSCO",
};

// Blank rows fill the grid only where they fit: taller rows leave no sheet
// of blank rows behind, and every item reaches paper once, however many
// sheets its rows need.
TEST(PdfFileTest, SheetsHoldItemsNotJustBlankRows) {
  struct Case {
    int items;
    int sheets;
  };
  for (const Case c : {Case{3, 1}, Case{25, 2}}) {
    SCOPED_TRACE(std::to_string(c.items) + " items");
    std::vector<std::map<std::string, std::string>> items;
    for (int i = 0; i < c.items; ++i) {
      items.push_back({{"cProd", "COD" + std::to_string(i + 1)},
                       {"xProd", kTwoLineDescriptions[i % std::size(kTwoLineDescriptions)]}});
    }
    TempDir dir;
    const auto pages = PrintedWords(dir, items);
    ASSERT_EQ(pages.size(), static_cast<size_t>(c.sheets));
    std::map<std::string, int> codes;
    for (size_t s = 0; s < pages.size(); ++s) {
      bool label = false;
      const std::string sheet = std::to_string(s + 1) + "/" + std::to_string(c.sheets);
      for (size_t w = 0; w + 1 < pages[s].size(); ++w) {
        label |= pages[s][w].text == "FL" && pages[s][w + 1].text == sheet;
      }
      EXPECT_TRUE(label) << "FL " << sheet;
      int on_sheet = 0;
      for (const PdfWord& w : pages[s]) {
        if (!w.text.starts_with("COD")) continue;
        ++codes[w.text];
        ++on_sheet;
      }
      EXPECT_GT(on_sheet, 0) << "sheet " << s + 1;
    }
    ASSERT_EQ(codes.size(), static_cast<size_t>(c.items));
    for (const auto& [code, count] : codes) EXPECT_EQ(count, 1) << code;
  }
}

// The PDF file needs none of the desktop module: a program copied without
// it still writes the file.
TEST(PdfFileTest, NeedsNoDesktopModule) {
  TempDir dir;
  const auto program = dir.path() / "danfe";
  std::filesystem::copy_file(DanfeBinary(), program);
  const auto pdf = dir.path() / "danfe.pdf";
  Result r = Exec({program.string(),
                   dir.Write("a.ini", Invoice(30, "ArquivoPDF=" + pdf.string() + "\n")).string()},
                  kBare);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(PdfInfo(pdf).at("Pages"), "2");

  // Printing needs no module either: the run goes as far as the print
  // server (none here).
  r = Exec({program.string(), dir.Write("b.ini", Invoice(1, "Exportar=S\n")).string()}, kBare);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Danfe: Não foi possível conectar ao servidor de impressão \"/nonexistent/cups.sock\"; "
            "o DANFE não foi impresso.\n");
}

// Metafile logos are drawn by the helper program beside the program, in a
// process of its own. A file that would make the metafile library read
// outside its buffer is refused as any other unreadable logo: the logo
// message once per report pass, and the DANFE without a logo.
TEST(PdfFileTest, MetafileLogosAreDrawnApart) {
  TempDir dir;
  const std::string program = CopyProgram(dir.path());
  dir.Write("logo.emf", support::Emf());
  dir.Write("logo.wmf", support::Wmf());
  dir.Write("hostile.emf", support::EmfWithDescriptionOutsideTheFile());
  const std::string message = "Erro: Não foi possível carregar imagem, tipo inválido.\n";
  struct Case {
    std::string logo;
    std::string err;
    bool logo_printed;
  };
  const Case cases[] = {
      {"logo.emf", "", true},
      {"logo.wmf", "", true},
      {"hostile.emf", message + message, false},
  };
  const auto pdf = dir.path() / "danfe.pdf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logo);
    std::filesystem::remove(pdf);
    const auto ini = dir.Write(
        "nota.ini", "[emit]\nxNome=EMITENTE DE TESTE\n[Danfe]\nArquivoPDF=" + pdf.string() +
                        "\n[DadosNota]\nNomeLogoDanfe=" + c.logo + "\n");
    const Result r = Exec({program, ini.string()}, kBare);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(PdfText(pdf).find("EMITENTE DE TESTE"), std::string::npos);
    // The middle of the logo box, 7.0 + 0.6 + 35.9 / 2 mm across, 24.1 +
    // 0.4 + 22.5 / 2 down, is red where the logo is drawn.
    const auto raster = dir.path() / "logo-page";
    Exec({"/usr/bin/pdftoppm", "-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile",
          pdf.string(), raster.string()});
    const QImage page(QString::fromStdString(raster.string() + ".png"));
    ASSERT_FALSE(page.isNull());
    const QColor middle = page.pixelColor(static_cast<int>((7.0 + 0.6 + 35.9 / 2) * 50 / 25.4),
                                          static_cast<int>((24.1 + 0.4 + 22.5 / 2) * 50 / 25.4));
    const bool red = middle.red() > 200 && middle.green() < 80 && middle.blue() < 80;
    EXPECT_EQ(red, c.logo_printed);
  }
}

// The same hostile file under valgrind, the program and its helper alike:
// nothing reads outside a buffer.
TEST(PdfFileTest, AHostileMetafileUnderValgrind) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "this build is checked by the sanitizers";
#endif
  if (!std::filesystem::exists("/usr/bin/valgrind")) GTEST_SKIP() << "no valgrind";
  TempDir dir;
  const std::string program = CopyProgram(dir.path());
  dir.Write("hostile.emf", support::EmfWithDescriptionOutsideTheFile());
  const auto pdf = dir.path() / "danfe.pdf";
  const auto ini = dir.Write("nota.ini", "[Danfe]\nArquivoPDF=" + pdf.string() +
                                             "\n[DadosNota]\nNomeLogoDanfe=hostile.emf\n");
  const auto logs = dir.path() / "valgrind";
  std::filesystem::create_directory(logs);
  const Result r = Exec({"/usr/bin/valgrind", "-q", "--trace-children=yes", "--error-exitcode=99",
                         "--log-file=" + (logs / "%p").string(), program, ini.string()},
                        kBare, 300);
  EXPECT_EQ(r.status, 0);
  const std::string message = "Erro: Não foi possível carregar imagem, tipo inválido.\n";
  EXPECT_EQ(r.err, message + message);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  // One log for the program and one for the helper (the logo is read once
  // per run); quiet means clean.
  EXPECT_EQ(Entries(logs).size(), 2u);
  for (const std::string& log : Entries(logs)) EXPECT_EQ(Read(logs / log), "") << log;
}

}  // namespace
}  // namespace e2e
