// The layouts that the emitter and the [Danfe] options choose: one fixture
// per row of the decision, with the states and texts of the elements it
// changes, and a look at the sheets of the two that change the item grid and
// the emitter block most.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "danfe/danfe.h"
#include "danfe/test_invoice.h"
#include "tests/support/logos.h"
#include "tests/support/sheets.h"

namespace danfe {
namespace {

using report::Mm;
using report::Px;
using report::Tenths;
using testing::InvoiceFile;

// `logo`: the program's folder holds the logo.bmp that the invoice may name.
struct Printed {
  Danfe danfe;
  invoice::IniFile data;
  report::Document doc;

  // Text is measured with fixed font metrics. The folder always holds a 2-by-1 logo.bmp, and
  // `logo` only decides whether the name the invoice gives is looked up in it.
  Printed(const InvoiceFile& file, bool logo, Output output = Output::kPrintDialog)
      : danfe(std::make_shared<report::FixedFontMetrics>()), data(file.Parse()) {
    const auto folder = support::FolderWithLogo(
        "logo.bmp", report::Picture(report::RgbaImage{.width = 2, .height = 1, .pixels = {0, 0}}));
    // Without `logo` the fill gets no logo, which the "without logo" rows rely on to get the
    // default logo block even for the wide-logo CNPJ.
    danfe.Fill(data, output, logo ? folder(LogoFileName(data)) : std::nullopt);
    // The sheets are made from the report after the fill, so the sheet tests see the variant's
    // sizes together with the written texts.
    doc = support::MakeSheets(danfe);
  }
};

// Three items and a logo name in [DadosNota`]; each Case starts from this file, and its change may
// overwrite or remove keys.
InvoiceFile WithLogo() {
  InvoiceFile file;
  file.AddItems(3);
  file.Set("DadosNota", "NomeLogoDanfe", "logo.bmp");
  return file;
}

// What one element shows; unset members are not checked.
struct State {
  std::string element;
  // Check skips each member left empty, so a group can test just captions, just switches or just
  // boxes.
  std::optional<bool> enabled = {};
  std::optional<std::string> caption = {};
  std::optional<Tenths> top = {};
  std::optional<Tenths> width = {};
  std::optional<Tenths> height = {};
};

// UTF-8, as the fill shows the names after decoding the data file; InvoiceFile holds the same
// names as Windows-1252 bytes.
const std::string kName = "INDÚSTRIA DE MÓVEIS SUL LTDA";
const std::string kFantasy = "MÓVEIS SUL";
const std::string kAddress = "RUA A, 100 CENTRO - PORTO ALEGRE - RS - Cep: 90000-000";
// The site layout adds a second address line after a CRLF.
const std::string kSiteAddress = kAddress + "\r\nsite: www.trevanequipamentos.com.br";

// The same four names as kFinalPriceElements, each expected on exactly when the final-price column
// is, with the description width that goes with each case.
std::vector<State> DescriptionColumn(bool final_price) {
  std::vector<State> states = {
      {.element = "QRDBTextNomeProduto", .width = final_price ? Px(294) : Px(348)}};
  for (const char* name :
       {"QRShapePrecoFinal", "QRLabelPTotal", "QRShapePrecoFinal2", "QRDBTextPTotal"}) {
    states.push_back({.element = name, .enabled = final_price});
  }
  return states;
}

// In the site layout the name's height changes, and so do the address's top, height and caption;
// the name's top is Mm(1.6) in both layouts.
std::vector<State> EmitterBlock(const std::string& name, const std::string& fantasy,
                                bool site_layout) {
  return {
      {.element = "QRLRazao_Emit",
       .caption = name,
       .top = Mm(1.6),
       .height = site_layout ? Px(57) : Mm(7.7)},
      {.element = "QRLabelFantisiaEmit", .caption = fantasy},
      {.element = "QRLEndereco_Emit",
       .caption = site_layout ? kSiteAddress : kAddress,
       .top = site_layout ? Px(59) : Mm(29.5),
       .height = site_layout ? Px(74) : Mm(9.6)},
  };
}

// An empty caption means the fill wrote nothing; the shown values come from the invoice's dSaiEnt,
// reordered day first, and dHoraSaida.
std::vector<State> ExitDateAndHour(bool shown) {
  return {{.element = "QRLDataEntrada", .caption = shown ? "03/01/2013" : ""},
          {.element = "QRLHoraSaida", .caption = shown ? "14:30:00" : ""}};
}

// The logo's box and the two lines under it: the fill writes them as the
// names beside the logo, and only the wide logo turns them on.
std::vector<State> LogoBlock(bool wide, std::optional<bool> second_lines, const std::string& name,
                             const std::string& fantasy) {
  // The second lines' captions are checked even when they are off, because the fill writes them
  // whatever the variant; the beside-logo names are expected on exactly when the logo is not wide.
  return {
      {.element = "QRImageLogoEmp",
       .width = wide ? Px(416) : Mm(35.9),
       .height = wide ? Px(112) : Mm(22.5)},
      {.element = "QRLRazao_Emit2", .enabled = second_lines, .caption = name},
      {.element = "QRLabelFantisiaEmit2", .enabled = second_lines, .caption = fantasy},
      {.element = "QRLRazao_Emit", .enabled = !wide},
      {.element = "QRLabelFantisiaEmit", .enabled = !wide},
  };
}

// One row of a decision. `change` edits the WithLogo file, `logo` says whether the logo can load,
// and every State in every group is checked. heading_height defaults to the band's height outside
// the preview.
struct Case {
  std::string name;
  std::function<void(InvoiceFile&)> change;
  bool logo;
  std::vector<std::vector<State>> states;
  Tenths heading_height = Px(23);
  Output output = Output::kPrintDialog;
};

// Each case builds and fills a fresh file, so no row sees another's changes; the case name and the
// element name go into every failure message.
void Check(const Case& c) {
  InvoiceFile file = WithLogo();
  c.change(file);
  Printed p(file, c.logo, c.output);
  report::Report& r = p.danfe.report();
  EXPECT_EQ(r.band("QRChildBandDescricaoItens").height(), c.heading_height) << c.name;
  for (const std::vector<State>& group : c.states) {
    for (const State& s : group) {
      const report::Element& e = r.element(s.element);
      const std::string what = c.name + ": " + s.element;
      if (s.enabled) {
        EXPECT_EQ(e.enabled(), *s.enabled) << what;
      }
      if (s.caption) {
        EXPECT_EQ(r.label(s.element).caption(), *s.caption) << what;
      }
      if (s.top) {
        // Box values are compared within 1e-9 because Mm and Px values reach Tenths through
        // conversion and may differ in their last bits.
        EXPECT_NEAR(e.box().top.value(), s.top->value(), 1e-9) << what;
      }
      if (s.width) {
        EXPECT_NEAR(e.box().width.value(), s.width->value(), 1e-9) << what;
      }
      if (s.height) {
        EXPECT_NEAR(e.box().height.value(), s.height->value(), 1e-9) << what;
      }
    }
  }
}

// A null value removes the key, so a row can test the option's fallback rather than an explicit
// value.
void SetKey(InvoiceFile& f, const char* section, const char* key, const char* value) {
  if (value) {
    f.Set(section, key, value);
  } else {
    f.Remove(section, key);
  }
}

// fantasy(nullptr, nullptr) removes both keys, so Fantasia falls back to on. The lowercase rows
// show that names and options match with letter case.
TEST(VariantsTest, EmitterNamesAndOptionsChooseTheLayout) {
  const auto fantasy = [](const char* xfant, const char* option) {
    return [=](InvoiceFile& f) {
      SetKey(f, "emit", "xFant", xfant);
      SetKey(f, "Danfe", "Fantasia", option);
    };
  };
  const auto option = [](const char* key, const char* value) {
    return [=](InvoiceFile& f) { SetKey(f, "Danfe", key, value); };
  };
  // The default row blanks the logo name and prints without the logo; every other row keeps the
  // loaded logo, which is not wide for the default CNPJ. The final-price column follows xFant
  // alone, even with Fantasia "N", while the site layout needs Fantasia on.
  const Case cases[] = {
      {"default",
       [](InvoiceFile& f) { f.Set("DadosNota", "NomeLogoDanfe", ""); },
       false,
       {DescriptionColumn(false), EmitterBlock(kName, kFantasy, false), ExitDateAndHour(true),
        LogoBlock(false, false, kName, kFantasy)}},
      {"VALMORE",
       fantasy("VALMORE", nullptr),
       true,
       {DescriptionColumn(true), EmitterBlock(kName, "VALMORE", false)}},
      {"valmore is another emitter",
       fantasy("valmore", nullptr),
       true,
       {DescriptionColumn(false), EmitterBlock(kName, "valmore", false)}},
      {"VALMORE without its fantasy name shown",
       fantasy("VALMORE", "N"),
       true,
       {DescriptionColumn(true), EmitterBlock(kName, "", false)}},
      {"no fantasy name", fantasy(nullptr, nullptr), true, {DescriptionColumn(false)}},
      {"TREVANEQUIPAMENTOS",
       fantasy("TREVANEQUIPAMENTOS", nullptr),
       true,
       {DescriptionColumn(false), EmitterBlock(kName, "", true)}},
      {"TREVANEQUIPAMENTOS, Fantasia S",
       fantasy("TREVANEQUIPAMENTOS", "S"),
       true,
       {EmitterBlock(kName, "", true)}},
      {"TREVANEQUIPAMENTOS, Fantasia N",
       fantasy("TREVANEQUIPAMENTOS", "N"),
       true,
       {EmitterBlock(kName, "", false)}},
      {"TREVANEQUIPAMENTOS, Fantasia s",
       fantasy("TREVANEQUIPAMENTOS", "s"),
       true,
       {EmitterBlock(kName, "", false)}},
      {"trevanequipamentos",
       fantasy("trevanequipamentos", nullptr),
       true,
       {EmitterBlock(kName, "trevanequipamentos", false)}},
      {"Fantasia N", option("Fantasia", "N"), true, {EmitterBlock(kName, "", false)}},
      {"Fantasia empty", option("Fantasia", ""), true, {EmitterBlock(kName, "", false)}},
      {"Razao N", option("Razao", "N"), true, {EmitterBlock("", kFantasy, false)}},
      {"Razao s", option("Razao", "s"), true, {EmitterBlock("", kFantasy, false)}},
      {"Razao S", option("Razao", "S"), true, {EmitterBlock(kName, kFantasy, false)}},
  };
  for (const Case& c : cases) Check(c);
}

// Only the preview shrinks the item heading; the output is the run's, which
// the data file's options chose (output_choice_test).
TEST(VariantsTest, ThePreviewShortensTheItemHeading) {
  // `same` leaves the file as it is and no State is checked, so only the output varies, and only
  // the heading band's height is compared.
  const auto same = [](InvoiceFile&) {};
  const Case cases[] = {
      {"preview", same, true, {}, Px(3), Output::kPreview},
      {"PDF file", same, true, {}, Px(23), Output::kPdfFile},
      {"PDFCreator", same, true, {}, Px(23), Output::kPdfCreator},
      {"default printer", same, true, {}, Px(23), Output::kDefaultPrinter},
      {"print dialog", same, true, {}, Px(23), Output::kPrintDialog},
  };
  for (const Case& c : cases) Check(c);
}

TEST(VariantsTest, CnpjAndOptionsHideTheExitDateAndHour) {
  const auto exit = [](const char* cnpj, const char* hide) {
    return [=](InvoiceFile& f) {
      f.Set("emit", "CNPJ", cnpj);
      SetKey(f, "Danfe", "OcultarSaida", hide);
    };
  };
  // The fixed CNPJ hides the date and hour whatever OcultarSaida says; for another CNPJ only an
  // exact "S" hides them, and the punctuated form of the fixed CNPJ does not match.
  const Case cases[] = {
      {"48273915000162", exit("48273915000162", nullptr), false, {ExitDateAndHour(false)}},
      {"48273915000162, N", exit("48273915000162", "N"), false, {ExitDateAndHour(false)}},
      {"48273915000162, S", exit("48273915000162", "S"), false, {ExitDateAndHour(false)}},
      {"other CNPJ, S", exit("12345678000195", "S"), false, {ExitDateAndHour(false)}},
      {"other CNPJ, s", exit("12345678000195", "s"), false, {ExitDateAndHour(true)}},
      {"other CNPJ, N", exit("12345678000195", "N"), false, {ExitDateAndHour(true)}},
      {"other CNPJ", exit("12345678000195", nullptr), false, {ExitDateAndHour(true)}},
      {"punctuated", exit("48.273.915/0001-62", nullptr), false, {ExitDateAndHour(true)}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(VariantsTest, TheWideLogoMovesTheNamesUnderIt) {
  // `more` is an optional further change, run after the CNPJ is set.
  const auto emitter = [](const char* cnpj, std::function<void(InvoiceFile&)> more = {}) {
    return [=](InvoiceFile& f) {
      f.Set("emit", "CNPJ", cnpj);
      if (more) more(f);
    };
  };
  // The wide logo needs both the CNPJ and a loaded logo. Razao "N" empties the under-logo name
  // line, and the site emitter keeps its site emitter block, with its fantasy name left out of the
  // lines under the logo too.
  const Case cases[] = {
      {"27364819000145 with logo",
       emitter("27364819000145"),
       true,
       {LogoBlock(true, true, kName, kFantasy), DescriptionColumn(false)}},
      {"27364819000145 without logo",
       emitter("27364819000145"),
       false,
       {LogoBlock(false, false, kName, kFantasy)}},
      {"27364819000145, Razao N",
       emitter("27364819000145", [](InvoiceFile& f) { f.Set("Danfe", "Razao", "N"); }),
       true,
       {LogoBlock(true, true, "", kFantasy)}},
      // The site emitter's fantasy name is left out of both lines.
      {"27364819000145, TREVANEQUIPAMENTOS",
       emitter("27364819000145",
               [](InvoiceFile& f) { f.Set("emit", "xFant", "TREVANEQUIPAMENTOS"); }),
       true,
       {LogoBlock(true, true, kName, ""), EmitterBlock(kName, "", true)}},
      {"other CNPJ with logo",
       emitter("12345678000195"),
       true,
       {LogoBlock(false, false, kName, kFantasy)}},
      {"punctuated",
       emitter("27.364.819/0001-45"),
       true,
       {LogoBlock(false, false, kName, kFantasy)}},
  };
  for (const Case& c : cases) Check(c);
}

// Only the text runs of a page, in the page's order; lines and other items are dropped.
std::vector<report::TextRun> Runs(const report::Page& page) {
  std::vector<report::TextRun> runs;
  for (const report::PageItem& item : page.items()) {
    if (const auto* t = std::get_if<report::TextRun>(&item)) runs.push_back(*t);
  }
  return runs;
}

// A run matches by exact text and by its left x and baseline in millimetres, each within 0.005 mm.
bool PrintedAt(const report::Page& page, const std::string& text, double x, double baseline) {
  for (const report::TextRun& t : Runs(page)) {
    if (t.text == text && std::abs(t.x.mm() - x) < 0.005 &&
        std::abs(t.baseline.mm() - baseline) < 0.005) {
      return true;
    }
  }
  return false;
}

// The text may be at any position on the page.
bool Drawn(const report::Page& page, const std::string& text) {
  for (const report::TextRun& t : Runs(page)) {
    if (t.text == text) return true;
  }
  return false;
}

// One item with its own unit value and 29 more give 27 rows on the first sheet and 3 on the
// second, and the column must appear on both.
TEST(VariantsTest, TheFinalPriceColumnOnEverySheet) {
  InvoiceFile file;
  file.Set("emit", "xFant", "VALMORE");
  file.AddItem("P0001", "CADEIRA");
  // The first row's unit value differs from the default 25, so its printed text tells it apart
  // from the second row.
  file.Set("det nItem=1", "vUnCom", "12.5");
  file.AddItems(29);
  Printed p(file, false);
  ASSERT_EQ(p.doc.pages.size(), 2u);
  for (const report::Page& page : p.doc.pages) {
    // The item headings start lower on the first sheet than on the following ones; the "P. FINAL"
    // heading's baseline lies 1.5 mm below that top.
    const double heading = page.number() == 1 ? 151.9 : 60.1;
    EXPECT_TRUE(PrintedAt(page, "P. FINAL", 7.0 + 72.2, heading + 1.5)) << page.number();
    int rules = 0;
    for (const report::PageItem& item : page.items()) {
      const auto* l = std::get_if<report::Line>(&item);
      // A line whose x1 is 71.05 mm into the layout, with the 7.0 mm offset every x here carries:
      // one is drawn in the headings and one per row.
      if (l && std::abs(l->x1.mm() - (7.0 + 71.05)) < 0.005) ++rules;
    }
    // One in the headings and one per row: 27 rows on sheet 1, 3 on sheet 2.
    EXPECT_EQ(rules, page.number() == 1 ? 28 : 4) << page.number();
  }
  // Four decimals with the comma, right-aligned at 79.7 mm.
  EXPECT_TRUE(PrintedAt(p.doc.pages[0], "12,5000", 7.0 + 79.7 - 7 * 0.6, 156.2 + 0.2 + 1.8));
  EXPECT_TRUE(PrintedAt(p.doc.pages[0], "25,0000", 7.0 + 79.7 - 7 * 0.6, 159.2 + 0.2 + 1.8));
}

TEST(VariantsTest, WideLogoSheetsShowTheNamesAsTwoPlainLines) {
  InvoiceFile file = WithLogo();
  file.Set("emit", "CNPJ", "27364819000145");
  file.AddItems(30);
  Printed p(file, true);
  ASSERT_EQ(p.doc.pages.size(), 2u);
  for (const report::Page& page : p.doc.pages) {
    // The emitter block starts lower on the first sheet; on each sheet the fantasy line sits above
    // the name line, both 0.6 mm in from the block's left edge.
    const double top = page.number() == 1 ? 24.1 : 6.0;
    EXPECT_TRUE(PrintedAt(page, kFantasy, 7.0 + 0.6, top + 22.1 + 2.4)) << page.number();
    EXPECT_TRUE(PrintedAt(page, kName, 7.0 + 0.6, top + 25.5 + 2.4)) << page.number();
    int centred = 0;
    // A bold run of the name would be the centred name beside the logo, which the wide layout
    // switches off.
    for (const report::TextRun& t : Runs(page)) centred += t.text == kName && t.font.bold;
    EXPECT_EQ(centred, 0) << page.number();
  }
}

// A default run with a logo over two sheets: no final-price heading anywhere, and the name and the
// one-line address on every sheet.
TEST(VariantsTest, WithoutAVariantTheSheetsShowNoneOfItsTexts) {
  InvoiceFile file = WithLogo();
  file.AddItems(30);
  Printed p(file, true);
  for (const report::Page& page : p.doc.pages) {
    EXPECT_FALSE(Drawn(page, "P. FINAL"));
    EXPECT_TRUE(Drawn(page, kName));
    EXPECT_TRUE(Drawn(page, kAddress));
  }
}

}  // namespace
}  // namespace danfe
