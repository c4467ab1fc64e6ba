// The head of the first sheet: receipt stub, emitter and access-key band, and
// recipient, taxes and transport band, filled from an invoice and laid out
// with the fixed test font (a byte is size/10 mm wide, bold 1.2 times; the
// ascent is 0.3 x size mm), so every position below is exact.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "danfe/barcode.h"
#include "danfe/danfe.h"
#include "danfe/layout.h"
#include "invoice/error.h"
#include "invoice/ini_reader.h"
#include "report/text_layout.h"
#include "tests/support/source_dir.h"

namespace danfe {
namespace {

using support::SourceDir;

using report::Tenths;

invoice::IniFile Fixture() {
  return invoice::IniFile::Load(SourceDir() / "tests/fixtures/invoice_head.ini");
}

// A Danfe filled from a data file, with the counting pass already run, so later passes show the
// sheet count after the slash of "FL n/N" instead of 0.
struct Filled {
  Danfe danfe{std::make_shared<report::FixedFontMetrics>()};
  invoice::IniFile data;

  // The fill, with the logo the run loaded, and the counting pass, as a run
  // makes them before its sheets go out.
  explicit Filled(invoice::IniFile file, std::optional<report::Picture> logo = std::nullopt)
      : data(std::move(file)) {
    // The fill comes before the pass, because a pass before any fill would count the sheets of an
    // empty report.
    danfe.Fill(data, Output::kPrintDialog, std::move(logo));
    danfe.RunPass();
  }
  // Reads a label's caption after the fill and the counting pass, which is what the single-value
  // tests below compare.
  std::string Caption(std::string_view label) { return danfe.report().label(label).caption(); }
};

// Collects, in drawing order, every text run of the page whose whole text equals the given bytes;
// part of a run never matches.
std::vector<const report::TextRun*> Texts(const report::Page& page, std::string_view bytes) {
  std::vector<const report::TextRun*> found;
  for (const report::PageItem& item : page.items()) {
    const auto* text = std::get_if<report::TextRun>(&item);
    if (text && text->text == bytes) found.push_back(text);
  }
  return found;
}

// The bands' top-left corners on page 1, in mm.
constexpr double kLeft = 7.0;
constexpr double kStubTop = 6.0;
constexpr double kEmitterTop = 24.1;
constexpr double kRecipientTop = 78.2;

// The positions follow from the fixed font. A baseline is the box top plus the element's offset
// plus its ascent (0.3 × points): 2.1 mm at 7 pt, 1.8 at 6, 2.4 at 8, 3.0 at 10. A right-aligned
// text starts at the right edge minus bytes × points/10: the 27 bytes of the stub total at 6 pt
// take 16.2 mm and end at 154.0. The bold "300,00" takes 6 × 0.84 mm, and 0.84 is 0.7 × 1.2. The
// date is centred: 10 bytes at 8 pt are 8.0 mm, set (25.3 − 8.0)/2 mm into its box.
TEST(HeadTest, PrintedTextsStandWhereTheLayoutPutsThem) {
  Filled f(Fixture());
  const report::Document doc = f.danfe.report().Run();
  ASSERT_EQ(doc.pages.size(), 1u);
  const report::Page& page = doc.pages[0];

  struct Case {
    std::string text;
    double x;         // mm from the sheet's left edge
    double baseline;  // mm from its top edge
  };
  const Case cases[] = {
      // Stub: number and series centred in the NF-e box, the total ending at
      // 154.0 mm of the band.
      {"Nº. 000.001.234", 183.25, kStubTop + 6.6 + 2.1},
      {"SÉRIE 001", 186.0, kStubTop + 10.8 + 2.1},
      {"SEM VALOR FISCAL", kLeft + 30.4, kStubTop + 11.9 + 1.8},
      {"Valor total da nota: 300,00", kLeft + 154.0 - 27 * 0.6, kStubTop + 11.2 + 1.8},
      {"RECEBI(EMOS) DE (INDÚSTRIA DE MÓVEIS SUL LTDA) OS PRODUTOS CONSTANTES DA NOTA "
       "FISCAL INDICADA AO LADO:",
       kLeft + 1.3, kStubTop + 1.3 + 1.8},
      {"PEDIDO 778 DE 28/12/2012", kLeft + 111.9, kStubTop + 6.6 + 1.8},
      // Emitter and access key.
      {"Nº. 000.001.234", kLeft + 88.6, kEmitterTop + 23.6 + 3.0},
      {"SÉRIE 001", kLeft + 88.6, kEmitterTop + 27.8 + 3.0},
      {"FL 1/1", kLeft + 88.6, kEmitterTop + 31.8 + 3.0},
      {"1", kLeft + 108.3, kEmitterTop + 14.6 + 3.0},
      {"RUA A, 100 CENTRO - PORTO ALEGRE - RS - Cep: 90000-000", kLeft, kEmitterTop + 29.5 + 2.4},
      {"12.345.678/0001-95", kLeft + 128.3, kEmitterTop + 48.9 + 2.1},
      {"VENDA DE MERCADORIA", kLeft + 0.2, kEmitterTop + 42.5 + 2.1},
      // Recipient, taxes and transport.
      {"SEM VALOR FISCAL", kLeft + 0.2, kRecipientTop + 6.6 + 2.4},
      {"98.765.432/0001-10", kLeft + 113.6, kRecipientTop + 6.6 + 2.4},
      {"AVENIDA BRASIL, 2500 SALA 3", kLeft + 0.3, kRecipientTop + 12.2 + 2.4},
      {"03/01/2013", kLeft + 174.4 + (25.3 - 8.0) / 2, kRecipientTop + 12.2 + 2.4},
      {"001 - 10/01/2013 - 100,00 | 002 - 10/02/2013 - 100,00 | 003 - 10/03/2013 - 100,00",
       kLeft + 0.5, kRecipientTop + 26.5 + 2.4},
      {"300,00", kLeft + 197.2 - 6 * 0.84, kRecipientTop + 45.2 + 2.1},  // bold total
      {"51,00", kLeft + 64.7 - 5 * 0.7, kRecipientTop + 39.5 + 2.1},
      {"1", kLeft + 101.7 - 0.7, kRecipientTop + 55.4 + 2.1},  // freight code
      {"42,50", kLeft + 155.9 - 5 * 0.7, kRecipientTop + 67.8 + 2.1},
      {"11222333000144", kLeft + 153.6, kRecipientTop + 56.9 + 2.1},
      {"DESTINATÁRIO / REMETENTE", kLeft + 0.2, kRecipientTop + 1.5 + 1.5},
  };
  // A text that prints in several places passes when any one of its runs stands at the expected x
  // and baseline, within 1e-6 mm.
  for (const Case& c : cases) {
    bool found = false;
    for (const report::TextRun* run : Texts(page, c.text)) {
      if (std::abs(run->x.mm() - c.x) < 1e-6 && std::abs(run->baseline.mm() - c.baseline) < 1e-6) {
        found = true;
      }
    }
    EXPECT_TRUE(found) << "\"" << c.text << "\" at " << c.x << ", " << c.baseline << "\n"
                       << page.Dump();
    // Stops at the first miss, so the page dump is printed only once.
    if (!found) break;
  }
  // Both recipient labels and the page's 300,00 twice (tax totals, products).
  EXPECT_EQ(Texts(page, "SEM VALOR FISCAL").size(), 2u);
  EXPECT_EQ(Texts(page, "300,00").size(), 3u);  // base, products, invoice total
}

// Every element of the three bands, drawn from its design box at its band's
// place, in the band's drawing order.
TEST(HeadTest, EveryElementIsDrawnFromItsDesignBox) {
  Filled f(Fixture());
  const report::Document doc = f.danfe.report().Run();
  const std::vector<report::PageItem>& items = doc.pages.at(0).items();
  report::FixedFontMetrics metrics;

  const std::map<std::string, double> band_tops = {
      {"QRBandCabecalho", kStubTop},
      {"QRBandDadosEmitenteChaveAcesso", kEmitterTop},
      {"ChildBandDadosDestRemetFatImpostos", kRecipientTop}};
  // Compares the raw values of two Tenths with a tolerance, so that centred positions computed by
  // halving still match.
  const auto near = [](Tenths a, Tenths b) { return std::abs(a.value() - b.value()) < 1e-6; };
  int checked = 0;
  // Only the three head bands have known tops on page 1; every other band of the design is
  // skipped.
  for (const report::BandDesign& band : DanfeLayoutDesign().bands) {
    auto top = band_tops.find(band.name);
    if (top == band_tops.end()) continue;
    const Tenths x0 = report::Mm(kLeft);
    const Tenths y0 = report::Mm(top->second);
    // Each element is searched from the item after the last match, so the design's element order
    // must also be the page's drawing order.
    std::size_t next = 0;  // items are searched from the last match on
    for (const report::ElementDesign& element : band.elements) {
      std::function<bool(const report::PageItem&)> match;
      std::function<bool(const report::PageItem&)> backdrop;  // opaque labels fill their box
      std::string name;
      std::visit(
          [&](const auto& d) {
            using T = std::decay_t<decltype(d)>;
            name = d.name;
            // The element's design box, moved to its band's place on the page, is where its item
            // must be drawn.
            const report::Box b = d.box.Translated(x0, y0);
            if constexpr (std::is_same_v<T, report::ShapeDesign>) {
              match = [&d, b, near](const report::PageItem& item) {
                if (d.shape == report::ShapeKind::kRectangle) {
                  const auto* r = std::get_if<report::StrokeRect>(&item);
                  return r && r->box == b && r->pen == d.pen;
                }
                const auto* l = std::get_if<report::Line>(&item);
                if (!l || l->pen != d.pen) return false;
                if (d.shape == report::ShapeKind::kVerticalLine) {
                  // A vertical line runs down the middle of its box from its top to its bottom. A
                  // horizontal line runs across the middle from its left edge to its right edge.
                  const Tenths x = b.left + b.width / 2;
                  return near(l->x1, x) && near(l->x2, x) && near(l->y1, b.top) &&
                         near(l->y2, b.bottom());
                }
                const Tenths y = b.top + b.height / 2;
                return near(l->y1, y) && near(l->y2, y) && near(l->x1, b.left) &&
                       near(l->x2, b.right());
              };
            } else if constexpr (std::is_same_v<T, report::ImageDesign>) {
              // The picture is read from the filled report. The barcode image always has one, and
              // the logo image is empty when no logo was given.
              const report::Picture& picture = f.danfe.report().image(d.name).picture();
              if (picture.empty()) return;  // no logo in this run
              match = [b, &d, &picture, near](const report::PageItem& item) {
                const auto* image = std::get_if<report::ImageItem>(&item);
                if (!image || !(image->clip == b)) return false;
                // A stretched image fills its box. Otherwise each picture pixel takes
                // kPicturePixel, and the clip box cuts off what overflows.
                const Tenths w = d.stretch ? b.width : report::kPicturePixel * picture.width();
                const Tenths h = d.stretch ? b.height : report::kPicturePixel * picture.height();
                return near(image->dest.left, b.left) && near(image->dest.top, b.top) &&
                       near(image->dest.width, w) && near(image->dest.height, h);
              };
            } else if constexpr (std::is_same_v<T, report::LabelDesign>) {
              // Disabled labels draw nothing and are not counted.
              if (!d.enabled) return;
              const std::string caption = f.danfe.report().label(d.name).caption();
              const report::FaceMetrics face = metrics.Measure(d.font);
              // Auto-sized labels are laid out as one unwrapped line and the others word-wrap to
              // the box width. Only the first line is checked.
              const std::vector<report::TextLine> lines =
                  report::LayoutText(caption, face, d.box.width,
                                     d.auto_size ? report::Wrap::kNone : report::Wrap::kWordWrap);
              // A label whose caption lays out to no text has neither a run nor a backdrop to look
              // for.
              if (lines.empty() || lines[0].text.empty()) return;  // prints nothing
              const report::TextLine line = lines[0];
              Tenths x = b.left;
              // The expected x follows the alignment, for example a 10 mm line centred in a 20 mm
              // box starts 5 mm in. The baseline is one ascent below the box top.
              if (d.alignment == report::Align::kRight) x = b.right() - line.width;
              if (d.alignment == report::Align::kCenter) x = b.left + (b.width - line.width) / 2;
              const Tenths baseline = b.top + face.ascent;
              if (!d.transparent) {
                report::Box fill = b;
                // An opaque auto-sized label paints white behind its text only: from x, as wide as
                // the line, and at least one line pitch high even when the design box is lower.
                if (d.auto_size) {
                  fill.left = x;
                  fill.width = line.width;
                  fill.height = std::max(b.height, face.pitch());
                }
                backdrop = [fill, near](const report::PageItem& item) {
                  const auto* r = std::get_if<report::FillRect>(&item);
                  return r && r->color == report::kWhite && near(r->box.left, fill.left) &&
                         near(r->box.top, fill.top) && near(r->box.width, fill.width) &&
                         near(r->box.height, fill.height);
                };
              }
              match = [line, x, baseline, &d, near](const report::PageItem& item) {
                const auto* t = std::get_if<report::TextRun>(&item);
                return t && t->text == line.text && t->font == d.font && near(t->x, x) &&
                       near(t->baseline, baseline);
              };
            }
          },
          element);
      // Elements that set no matcher (disabled, empty or without a picture) are skipped and stay
      // out of the count.
      if (!match) continue;
      std::size_t i = next;
      // The white backdrop must be drawn before its text. The text is then searched from the
      // backdrop's index on, so a backdrop drawn after the text fails.
      if (backdrop) {
        while (i < items.size() && !backdrop(items[i])) ++i;
        ASSERT_LT(i, items.size()) << band.name << ": no white box under " << name << "\n"
                                   << doc.pages[0].Dump();
      }
      while (i < items.size() && !match(items[i])) ++i;
      ASSERT_LT(i, items.size()) << band.name << ": " << name << " not found in drawing order\n"
                                 << doc.pages[0].Dump();
      // The next element must come after this one.
      next = i + 1;
      ++checked;
    }
  }
  // Every shape, the barcode, and every label with a text.
  EXPECT_GT(checked, 150);
}

// The barcode is the last image item on page 1, since the loop keeps overwriting with each image
// found.
TEST(HeadTest, BarcodeShowsAtNaturalSizeCutToItsBox) {
  Filled f(Fixture());
  const report::Document doc = f.danfe.report().Run();
  const report::ImageItem* barcode = nullptr;
  for (const report::PageItem& item : doc.pages.at(0).items()) {
    if (const auto* image = std::get_if<report::ImageItem>(&item)) barcode = image;
  }
  ASSERT_NE(barcode, nullptr);
  // The clip is the design box, 76.2 × 17.5 mm. The picture is drawn at 96 pixels per inch, so 478
  // × 92 pixels come to about 126.5 × 24.3 mm, larger than the box, and the clip cuts it.
  EXPECT_EQ(barcode->clip, report::MmBox(kLeft + 121.7, kEmitterTop + 4.2, 76.2, 17.5));
  EXPECT_NEAR(barcode->dest.width.mm(), 478 * 25.4 / 96, 1e-9);
  EXPECT_NEAR(barcode->dest.height.mm(), 92 * 25.4 / 96, 1e-9);
  ASSERT_NE(barcode->picture.mono(), nullptr);
  // The fixture's key is present and empty.
  EXPECT_EQ(*barcode->picture.mono(), MakeAccessKeyBarcode(""));
}

// The caption a label gets from a data file.
std::string Fill(const std::string& ini, std::string_view label) {
  // Runs a full fill and the counting pass on a parsed data file, then returns one label's
  // caption.
  Filled f(invoice::IniFile::Parse(ini));
  return f.Caption(label);
}

// The emitter's address puts the number after "RUA A, ", with "S/N" when the number is missing or
// 0. An empty number leaves two spaces. A complement goes between the number and the district.
TEST(HeadTest, EmitterAddress) {
  const std::string place = "[enderEmit]\nxLgr=RUA A\nxBairro=CENTRO\nxMun=PORTO ALEGRE\nUF=RS\n";
  struct Case {
    std::string lines;
    std::string address;
  };
  // The CEP shows as its first five bytes, a dash and the rest: 90000000 gives "90000-000", the
  // short "9000" gives "9000-", and none gives "-". The phone part is added only when fone is
  // present.
  const Case cases[] = {
      {"nro=100\nCEP=90000000\n", "RUA A, 100 CENTRO - PORTO ALEGRE - RS - Cep: 90000-000"},
      {"CEP=90000000\n", "RUA A, S/N CENTRO - PORTO ALEGRE - RS - Cep: 90000-000"},
      {"nro=0\nCEP=90000000\n", "RUA A, S/N CENTRO - PORTO ALEGRE - RS - Cep: 90000-000"},
      {"nro=\nCEP=90000000\n", "RUA A,  CENTRO - PORTO ALEGRE - RS - Cep: 90000-000"},
      {"nro=100\n", "RUA A, 100 CENTRO - PORTO ALEGRE - RS - Cep: -"},
      {"nro=100\nCEP=9000\n", "RUA A, 100 CENTRO - PORTO ALEGRE - RS - Cep: 9000-"},
      {"nro=100\nxCpl=FUNDOS\nCEP=90000000\nfone=5133330000\n",
       "RUA A, 100 FUNDOS CENTRO - PORTO ALEGRE - RS - Cep: 90000-000 - Fone: 5133330000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fill(place + c.lines, "QRLEndereco_Emit"), c.address) << c.lines;
  }
}

// The address box holds three lines at the design's 8 points. An address
// longer than that is set smaller, never below 6 points, and condensed, and
// prints whole: here one of seven lines, far beyond the NF-e's lengths.
TEST(HeadTest, EmitterAddressBeyondItsBox) {
  // 120 words of about six bytes each make an address far longer than the three lines the box
  // holds at 8 points.
  std::string street;
  for (int i = 0; i < 120; ++i) street += "RUA" + std::to_string(i) + " ";  // seven lines
  Filled f(invoice::IniFile::Parse("[enderEmit]\nxLgr=" + street + "\n"));
  const report::Document doc = f.danfe.report().Run();
  std::vector<const report::TextRun*> runs;
  for (const report::PageItem& item : doc.pages.at(0).items()) {
    const auto* t = std::get_if<report::TextRun>(&item);
    if (t && t->text.starts_with("RUA")) runs.push_back(t);
  }
  // More than three runs show that the address went past its box's lines instead of being cut.
  ASSERT_GT(runs.size(), 3u);
  for (const report::TextRun* run : runs) {
    EXPECT_EQ(run->font.size, 6);
    EXPECT_GE(run->horizontal_scale, 0.5);
    // The bound is the first line's baseline at 8 pt (29.5 + 2.4 mm into the band) plus three
    // steps of 3.2 mm.
    EXPECT_LE(run->baseline.mm(), kEmitterTop + 29.5 + 2.4 + 3.2 * 3);
  }
  std::string printed;
  for (const report::TextRun* run : runs) printed += run->text + " ";
  EXPECT_TRUE(printed.starts_with("RUA0 RUA1 ")) << printed;
  // The end of the street followed by ", S/N" shows that the last word and the missing number both
  // printed.
  EXPECT_NE(printed.find("RUA118 RUA119, S/N"), std::string::npos) << printed;
}

TEST(HeadTest, RecipientAddress) {
  struct Case {
    std::string lines;
    std::string address;
  };
  // The recipient's address differs from the emitter's: an empty number leaves the street alone,
  // with no comma, and the complement follows with a single space. A missing number or 0 still
  // gives "S/N".
  const Case cases[] = {
      {"", "AV B, S/N"},
      {"nro=0\n", "AV B, S/N"},
      {"nro=\n", "AV B"},
      {"nro=12\n", "AV B, 12"},
      {"nro=12\nxCpl=SALA 3\n", "AV B, 12 SALA 3"},
      {"nro=\nxCpl=SALA 3\n", "AV B SALA 3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fill("[enderDest]\nxLgr=AV B\n" + c.lines, "QRLEndereco_Dest"), c.address) << c.lines;
  }
  // The recipient's CEP is shown as stored.
  EXPECT_EQ(Fill("[enderDest]\nCEP=90240000\n", "QRLCEP_Dest"), "90240000");
}

TEST(HeadTest, SingleValueRules) {
  struct Case {
    std::string ini;
    std::string label;
    std::string caption;
  };
  // Entry/exit shows 1 only when tpNF is absent or exactly "1", and 2 for any other value, "01"
  // and empty included. modFrete 0 and 1 give 1 and 2, and any other value or none gives an empty
  // caption. Numbers are zero-padded, to nine grouped digits for nNF and three for serie. Weights
  // and values use a decimal comma, for example pesoB 12.345 shows 12,34. A missing chaveacesso
  // section and an empty ID give different captions.
  const Case cases[] = {
      {"", "QRLEntrada_Saida", "1"},
      {"[ide]\ntpNF=1\n", "QRLEntrada_Saida", "1"},
      {"[ide]\ntpNF=0\n", "QRLEntrada_Saida", "2"},
      {"[ide]\ntpNF=2\n", "QRLEntrada_Saida", "2"},
      {"[ide]\ntpNF=\n", "QRLEntrada_Saida", "2"},
      {"[ide]\ntpNF=01\n", "QRLEntrada_Saida", "2"},
      {"[transp]\nmodFrete=0\n", "QRLTipoFrete", "1"},
      {"[transp]\nmodFrete=1\n", "QRLTipoFrete", "2"},
      {"[transp]\nmodFrete=2\n", "QRLTipoFrete", ""},
      {"[transp]\nmodFrete=9\n", "QRLTipoFrete", ""},
      {"", "QRLTipoFrete", ""},
      {"", "QRLNumNota", "Nº. 000.000.000"},
      {"[ide]\nnNF=1234\n", "QRLNumNota2", "Nº. 000.001.234"},
      {"", "QRLSerie", "SÉRIE 000"},
      {"[ide]\nserie=12\n", "QRLSerie2", "SÉRIE 012"},
      {"", "QRLValorTotalCab", "Valor total da nota: "},
      {"[ICMSTot]\nvNF=1234.5\n", "QRLValorTotalCab", "Valor total da nota: 1.234,50"},
      {"[vol]\npesoB=12.345\n", "QRLPesoBruto", "12,34"},
      {"", "QRLabelRecebemosDe",
       "RECEBI(EMOS) DE () OS PRODUTOS CONSTANTES DA NOTA FISCAL INDICADA AO LADO:"},
      {"", "QRLChaveAcesso", "0" + std::string(53, ' ')},
      {"[chaveacesso]\nID=\n", "QRLChaveAcesso", std::string(54, ' ')},
      {"[ide]\ndEmi=2013-01-02T10:00:00-02:00\n", "QRLDataEmissao", "02/01/2013"},
      {"", "QRLDataEntrada", "//"},
      {"[ide]\ndHoraSaida=14:30\n", "QRLHoraSaida", "14:30"},
      {"[transporta]\nCNPJ=12345678900\n", "QRLCNPJCPF_Transp", "12345678900"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fill(c.ini, c.label), c.caption) << c.label << " from:\n" << c.ini;
  }
}

TEST(HeadTest, RecipientNameAndRegistration) {
  struct Case {
    std::string ini;
    std::string stub;       // QRLRazao_Dest
    std::string recipient;  // QRLRazao_Dest2
    std::string number;     // QRLCNPJCPF_Dest
  };
  const std::string names = "[dest]\nxCod=C1\nxNome=LOJA\n";
  const Case cases[] = {
      {names + "CNPJ=98765432000110\nCPF=12345678900\n", "SEM VALOR FISCAL", "SEM VALOR FISCAL",
       "98.765.432/0001-10"},
      {names + "CPF=12345678900\n", "SEM VALOR FISCAL", "SEM VALOR FISCAL", "123.456.789-00"},
      {names + "CNPJ=\nCPF=12345678900\n", "SEM VALOR FISCAL", "SEM VALOR FISCAL",
       "123.456.789-00"},
      {names, "SEM VALOR FISCAL", "SEM VALOR FISCAL", ""},
  };
  for (const Case& c : cases) {
    Filled f(invoice::IniFile::Parse(c.ini));
    EXPECT_EQ(f.Caption("QRLRazao_Dest"), c.stub) << c.ini;
    EXPECT_EQ(f.Caption("QRLRazao_Dest2"), c.recipient) << c.ini;
    EXPECT_EQ(f.Caption("QRLCNPJCPF_Dest"), c.number) << c.ini;
  }
}

// The count comes from num_parcelas. Missing, 0, -1 and "2.0" give no installments, while "0x2"
// gives two. Entries are joined with " | ". An entry counted past the sections present prints as "
// - // - ".
TEST(HeadTest, Installments) {
  const std::string full =
      "[dup=1]\nnDup=001\ndVenc=2013-01-10\nvDup=100.00\n"
      "[dup=2]\nnDup=002\ndVenc=2013-02-10\nvDup=100.00\n";
  struct Case {
    std::string ini;
    std::string text;
  };
  // Each case fills the invoice and compares the whole installments caption with the expected
  // text.
  const Case cases[] = {
      {full, ""},
      {"[DadosNota]\nnum_parcelas=0\n" + full, ""},
      {"[DadosNota]\nnum_parcelas=-1\n" + full, ""},
      {"[DadosNota]\nnum_parcelas=2.0\n" + full, ""},
      {"[DadosNota]\nnum_parcelas=1\n" + full, "001 - 10/01/2013 - 100,00"},
      {"[DadosNota]\nnum_parcelas=2\n" + full,
       "001 - 10/01/2013 - 100,00 | 002 - 10/02/2013 - 100,00"},
      {"[DadosNota]\nnum_parcelas=0x2\n" + full,
       "001 - 10/01/2013 - 100,00 | 002 - 10/02/2013 - 100,00"},
      // The first shows its date and value only when it has both.
      {"[DadosNota]\nnum_parcelas=1\n[dup=1]\nnDup=001\nvDup=100.00\n", "001"},
      {"[DadosNota]\nnum_parcelas=1\n[dup=1]\nnDup=001\ndVenc=2013-01-10\n", "001"},
      // Later ones always show both, empty or not.
      {"[DadosNota]\nnum_parcelas=2\n[dup=1]\nnDup=001\n[dup=2]\nnDup=002\n", "001 | 002 - // - "},
      {"[DadosNota]\nnum_parcelas=3\n" + full,
       "001 - 10/01/2013 - 100,00 | 002 - 10/02/2013 - 100,00 |  - // - "},
      {"[DadosNota]\nnum_parcelas=2\n[dup=2]\nnDup=002\ndVenc=2013-02-10\nvDup=5\n",
       " | 002 - 10/02/2013 - 5,00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fill(c.ini, "QRLFatura"), c.text) << c.ini;
  }
}

// A count far beyond the sections present composes no more than the box can
// ever show; sections whose name only looks like an installment's are no
// installments.
TEST(HeadTest, HostileInstallmentCount) {
  // [dup=02], [dup=3000000000] and [dup=2147483648] do not stand for installments 2 and 3, so
  // those print empty. The whole caption stays under 20000 bytes despite a count near INT_MAX.
  const std::string text = Fill(
      "[DadosNota]\nnum_parcelas=2147483647\n[dup=1]\nnDup=001\n[dup=02]\nvDup=x\n"
      "[dup=3000000000]\nvDup=x\n[dup=2147483648]\nvDup=x\n",
      "QRLFatura");
  EXPECT_EQ(text.substr(0, 24), "001 |  - // -  |  - // -");
  EXPECT_LT(text.size(), 20000u);
}

// Each case must throw ConversionError from Fill. An empty serie fails as an integer, just as "1a"
// does.
TEST(HeadTest, BadValuesStopTheFill) {
  struct Case {
    std::string ini;
    std::string facts;  // the failed conversion and the value
  };
  // In the last case the x of the upper-case [DUP=2000000000] section is the value that fails, so
  // that section is read as an installment although the box would never show it.
  const Case cases[] = {
      {"[ide]\nserie=\n", "integer ''"},
      {"[ide]\nserie=1a\n", "integer '1a'"},
      {"[ICMSTot]\nvBC=1,234.56\n", "decimal '1,234,56'"},
      {"[DadosNota]\nnum_parcelas=1\n[dup=1]\nnDup=1\ndVenc=2013-01-10\nvDup=abc\n",
       "decimal 'abc'"},
      // Far beyond what the installments box shows, a value still counts.
      {"[DadosNota]\nnum_parcelas=2147483647\n[dup=1]\nnDup=1\n[DUP=2000000000]\nvDup=x\n"
       "[dup=2000000001]\nvDup=y\n",
       "decimal 'x'"},
  };
  for (const Case& c : cases) {
    Danfe danfe(std::make_shared<report::FixedFontMetrics>());
    const invoice::IniFile data = invoice::IniFile::Parse(c.ini);
    try {
      danfe.Fill(data, Output::kPrintDialog);
      ADD_FAILURE() << "no failure for\n" << c.ini;
    } catch (const invoice::ConversionError& e) {
      // The error is compared as its kind's name followed by the value in single quotes.
      EXPECT_EQ(std::string(invoice::ConversionError::Name(e.kind())) + " '" + e.value() + "'",
                c.facts);
    }
  }
}

// The sheet label counts the pages of each pass against the run's number of
// sheets; the recipient block prints on the first sheet only.
TEST(HeadTest, SheetLabelAndFirstSheetBlock) {
  // 85 items need three sheets, as in the sheet-count test.
  std::string ini = "[DadosNota]\nnum_itens_na_nota=85\n";
  for (int i = 1; i <= 85; ++i) {
    ini += "[det nItem=" + std::to_string(i) + "]\ncProd=" + std::to_string(i) + "\nvUnCom=1\n";
  }
  Filled f(invoice::IniFile::Parse(ini));
  // Both passes after the counting pass show "/3". Each pass numbers its pages from 1, so the
  // labels read the same twice.
  for (int pass = 0; pass < 2; ++pass) {
    const report::Document doc = f.danfe.report().Run();
    ASSERT_EQ(doc.pages.size(), 3u);
    for (int p = 0; p < 3; ++p) {
      const report::Page& page = doc.pages[p];
      const std::string sheet = "FL " + std::to_string(p + 1) + "/3";
      ASSERT_EQ(Texts(page, sheet).size(), 1u) << sheet;
      // The stub and recipient blocks print on sheet 1 only, so on later sheets the emitter band
      // starts at the stub's top of 6.0 mm.
      const double top = p == 0 ? kEmitterTop : 6.0;
      EXPECT_NEAR(Texts(page, sheet)[0]->baseline.mm(), top + 31.8 + 3.0, 1e-9);
      EXPECT_EQ(Texts(page, "DESTINATÁRIO / REMETENTE").size(), p == 0 ? 1u : 0u);
      EXPECT_EQ(Texts(page, "SEM VALOR FISCAL").size(), p == 0 ? 2u : 0u);
      EXPECT_EQ(Texts(page, "DATA DO RECEBIMENTO").size(), p == 0 ? 1u : 0u);
    }
  }
}

// A 4 × 2 RGBA picture, which Describe reports as "rgba 4x2".
report::Picture SmallPicture() {
  return report::Picture(report::RgbaImage{.width = 4, .height = 2, .pixels = {8, 0xff000000}});
}

// Without a logo the pass goes on: the sheet is complete, with the
// emitter's name beside the logo's box, and once: the lines under it stay
// off.
TEST(LogoTest, WithoutLogoTheNamesPrint) {
  // A logo name with no picture loaded, no [DadosNota] section at all, and an empty one. In each,
  // the logo image stays empty, both second name labels are disabled, and the emitter's name
  // prints exactly once.
  for (const std::string names : {"[DadosNota]\nNomeLogoDanfe=LOGO.JPG\n", "", "[DadosNota]\n"}) {
    Filled f(invoice::IniFile::Parse(names + "[emit]\nxNome=EMPRESA\n"));
    const report::Document doc = f.danfe.report().Run();
    EXPECT_TRUE(f.danfe.report().image("QRImageLogoEmp").picture().empty());
    EXPECT_FALSE(f.danfe.report().element("QRLRazao_Emit2").enabled());
    EXPECT_FALSE(f.danfe.report().element("QRLabelFantisiaEmit2").enabled());
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(Texts(doc.pages[0], "EMPRESA").size(), 1u) << names;
  }
}

// The logo the run loaded is stretched over its box in every pass, and the
// second name lines make way for it.
TEST(LogoTest, LoadedLogoIsStretchedOverItsBox) {
  // The picture is handed to Fill as the logo the run loaded, whatever NomeLogoDanfe names.
  Filled f(invoice::IniFile::Parse("[DadosNota]\nNomeLogoDanfe=LOGO.JPG\n[emit]\nxNome=EMPRESA\n"),
           SmallPicture());
  EXPECT_EQ(f.danfe.report().image("QRImageLogoEmp").picture().Describe(), "rgba 4x2");
  EXPECT_FALSE(f.danfe.report().element("QRLRazao_Emit2").enabled());
  EXPECT_FALSE(f.danfe.report().element("QRLabelFantisiaEmit2").enabled());
  // The logo's box inside the emitter band. A clip and destination both equal to it mean the
  // picture is stretched over the box.
  const report::Box box = report::MmBox(kLeft + 0.6, kEmitterTop + 0.4, 35.9, 22.5);
  // Two more passes after the counting one show that the logo survives every regeneration of the
  // sheets.
  for (int pass = 0; pass < 2; ++pass) {
    const report::Document doc = f.danfe.RunPass();
    bool drawn = false;
    for (const report::PageItem& item : doc.pages.at(0).items()) {
      const auto* image = std::get_if<report::ImageItem>(&item);
      if (image && image->clip == box && image->dest == box) drawn = true;
    }
    EXPECT_TRUE(drawn) << pass;
    // The emitter's name still prints in its own box.
    EXPECT_EQ(Texts(doc.pages[0], "EMPRESA").size(), 1u) << pass;
  }
}

// The data file's name is Windows-1252; the program gets it in UTF-8.
TEST(LogoTest, FileNameInUtf8) {
  // Plain ASCII passes unchanged, a single high byte becomes its two-byte UTF-8 sequence, and an
  // empty name stays empty.
  for (const auto& [file, name] : {std::pair<std::string, std::string>{"LOGO.JPG", "LOGO.JPG"},
                                   {"log\xF3.jpg", "log\xC3\xB3.jpg"},
                                   {"", ""}}) {
    EXPECT_EQ(LogoFileName(invoice::IniFile::Parse("[DadosNota]\nNomeLogoDanfe=" + file + "\n")),
              name);
  }
  // A data file without a [DadosNota] section also gives an empty name.
  EXPECT_EQ(LogoFileName(invoice::IniFile::Parse("")), "");
}

}  // namespace
}  // namespace danfe
