// The bindings of the layout, checked as tables: every bound element exists
// and is written once by the fill or by a pass, every field names a key the
// management system writes, and each format and variant choice gives its
// exact text.

#include "danfe/bindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "danfe/danfe.h"
#include "danfe/layout.h"
#include "danfe/test_invoice.h"
#include "danfe/variants.h"
#include "invoice/error.h"
#include "invoice/ini_reader.h"
#include "invoice/item_table.h"
#include "tests/support/sheets.h"
#include "tests/support/source_dir.h"

namespace danfe {
namespace {

using support::SourceDir;

// Every alternative of report::ElementDesign has a `name` member, so the visit reads it whatever
// kind the element is.
std::string Name(const report::ElementDesign& e) {
  return std::visit([](const auto& d) { return d.name; }, e);
}

// Danfe::BuildReport looks up an image for a picture source and a label for any other source, so a
// binding to an element of the wrong kind would throw when the report is built.
TEST(BindingsTest, EveryBindingNamesAnElementOfItsKind) {
  const DanfeLayout layout = DanfeLayoutDesign();
  std::map<std::string, const report::ElementDesign*> elements;
  for (const report::BandDesign& band : layout.bands) {
    // The map holds pointers into `layout`, which lives until the test ends.
    for (const report::ElementDesign& e : band.elements) elements[Name(e)] = &e;
  }
  std::set<std::string> bound;
  for (const Binding& b : layout.bindings) {
    EXPECT_TRUE(bound.insert(b.element).second) << b.element << " bound twice";
    // This must be an ASSERT: `elements[b.element]` on a missing name would insert a null pointer,
    // and the next line would dereference it.
    ASSERT_TRUE(elements.count(b.element)) << b.element;
    const report::ElementDesign& e = *elements[b.element];
    if (std::holds_alternative<PictureSource>(b.source)) {
      EXPECT_TRUE(std::holds_alternative<report::ImageDesign>(e)) << b.element;
    } else {
      EXPECT_TRUE(std::holds_alternative<report::LabelDesign>(e)) << b.element;
    }
  }
}

// A label without a source shows its caption: without one it would print
// nothing at all.
TEST(BindingsTest, EveryStaticLabelHasACaption) {
  const DanfeLayout layout = DanfeLayoutDesign();
  std::set<std::string> bound;
  for (const Binding& b : layout.bindings) bound.insert(b.element);
  for (const report::BandDesign& band : layout.bands) {
    for (const report::ElementDesign& e : band.elements) {
      const auto* label = std::get_if<report::LabelDesign>(&e);
      // Only unbound labels are checked, because Fill clears every bound label and then writes its
      // text.
      if (label && !bound.count(label->name)) {
        EXPECT_NE(label->caption, "") << label->name;
      }
    }
  }
}

// Checks both ways: each name in FillOrder() appears once and has a fill-written source, and each
// fill-written binding appears in FillOrder(). The one exception is kItemTable, which has no
// binding.
TEST(BindingsTest, TheFillOrderWritesEveryFillBindingOnce) {
  const DanfeLayout layout = DanfeLayoutDesign();
  std::map<std::string, Source> sources;
  for (const Binding& b : layout.bindings) sources[b.element] = b.source;
  std::multiset<std::string> ordered(FillOrder().begin(), FillOrder().end());
  // BuildReport turns kItemTable into a write with a null element, and Fill runs
  // invoice::FillItemTable on it, so it must appear exactly once.
  EXPECT_EQ(ordered.count(std::string(kItemTable)), 1u);
  for (const std::string& name : ordered) {
    if (name == kItemTable) continue;
    EXPECT_EQ(ordered.count(name), 1u) << name;
    ASSERT_TRUE(sources.count(name)) << name << " has no binding";
    // A pass-written source in the fill order would make Fill throw std::logic_error, from
    // ComposeText for a pass composer or from FillPicture for the logo.
    EXPECT_TRUE(WrittenByFill(sources[name])) << name << " is written by every pass";
  }
  for (const auto& [name, source] : sources) {
    if (WrittenByFill(source)) {
      EXPECT_EQ(ordered.count(name), 1u) << name;
    }
  }
}

// A mistyped section or key would read as missing and print as empty.
TEST(BindingsTest, EveryFieldNamesAKeyTheManagementSystemWrites) {
  // A key counts as written when either file has it, the example invoice or the head fixture.
  const invoice::IniFile example = invoice::IniFile::Load(SourceDir() / "examples/nota.ini");
  const invoice::IniFile head =
      invoice::IniFile::Load(SourceDir() / "tests/fixtures/invoice_head.ini");
  for (const Binding& b : DanfeLayoutDesign().bindings) {
    if (const Field* f = std::get_if<Field>(&b.source)) {
      EXPECT_TRUE(example.Find(f->section, f->key) || head.Find(f->section, f->key))
          << b.element << ": [" << f->section << "] " << f->key;
    }
  }
}

// Each case writes the value as key k of section [s]. A null value leaves the file with no
// sections at all.
TEST(BindingsTest, FieldFormats) {
  struct Case {
    Field field;
    const char* value;  // nullptr: no such key
    std::string text;
  };
  // The expectations show several rules. Edge spaces are trimmed but inner ones are kept. The
  // fallback applies only to a missing key, not an empty one. Money "1234.5" becomes "1.234,50". A
  // non-integer invoice number reads as 0. The 44-digit access key is grouped in fours.
  const Case cases[] = {
      {Text("s", "k"), " A  b ", "A  b"},
      {Text("s", "k"), nullptr, ""},
      {Field{.section = "s", .key = "k", .fallback = "0"}, nullptr, "0"},
      {Field{.section = "s", .key = "k", .fallback = "0"}, "", ""},
      {Money("s", "k"), "1234.5", "1.234,50"},
      {Money("s", "k"), "", ""},
      {IsoDate("s", "k"), "2013-01-02", "02/01/2013"},
      {Field{.section = "s", .key = "k", .format = Format::kInvoiceNumber}, "1234",
       "Nº. 000.001.234"},
      {Field{.section = "s", .key = "k", .format = Format::kInvoiceNumber}, "x", "Nº. 000.000.000"},
      {Field{.section = "s", .key = "k", .format = Format::kSeries, .fallback = "0"}, nullptr,
       "SÉRIE 000"},
      {Field{.section = "s", .key = "k", .format = Format::kCnpj}, "12345678000195",
       "12.345.678/0001-95"},
      {Field{.section = "s", .key = "k", .format = Format::kAccessKey},
       "43130112345678000195550010000012341000012345",
       "4313 0112 3456 7800 0195 5500 1000 0012 3410 0001 2345"},
  };
  const LayoutVariant variant;
  const invoice::ItemTable items;
  for (const Case& c : cases) {
    const invoice::IniFile data =
        invoice::IniFile::Parse(c.value ? std::string("[s]\nk=") + c.value + "\n" : "");
    const FillContext context{.data = data, .variant = variant, .items = items};
    EXPECT_EQ(FieldText(c.field, context), c.text) << (c.value ? c.value : "(none)");
  }
  // FieldText does not catch the conversion error from FormatMoney, so the caller's fill fails.
  const invoice::IniFile bad = invoice::IniFile::Parse("[s]\nk=abc\n");
  EXPECT_THROW(FieldText(Money("s", "k"), {.data = bad, .variant = variant, .items = items}),
               invoice::ConversionError);
}

// A field that the variant keeps out stays empty, whatever the file holds.
TEST(BindingsTest, TheVariantKeepsFieldsOut) {
  const invoice::IniFile data = invoice::IniFile::Parse("[s]\nk=text\n");
  const invoice::ItemTable items;
  // Member pointers let one loop switch each flag on and off while the other flags keep their
  // LayoutVariant defaults.
  const std::pair<Shown, bool LayoutVariant::*> choices[] = {
      {Shown::kEmitterName, &LayoutVariant::emitter_name},
      {Shown::kFantasyName, &LayoutVariant::fantasy_name},
      {Shown::kExitDateAndHour, &LayoutVariant::exit_date_and_hour},
  };
  for (const auto& [shown, flag] : choices) {
    for (bool on : {true, false}) {
      LayoutVariant variant;
      // Only the flag named by `shown` decides, so the other defaults cannot change the expected
      // text.
      variant.*flag = on;
      const Field field{.section = "s", .key = "k", .shown = shown};
      EXPECT_EQ(FieldText(field, {.data = data, .variant = variant, .items = items}),
                on ? "text" : "");
    }
  }
}

// The expectations show several rules. The fantasy name is compared with its case. "Razao" turns
// the emitter name off for "s" as well as "N", while "OcultarSaida" needs an upper-case "S". A
// CNPJ only matches in its bare digit form.
TEST(BindingsTest, ChoosingTheLayoutVariant) {
  struct Case {
    std::string ini;
    LayoutVariant variant;
    // Most cases use the print dialog; only the preview case changes the item heading.
    Output output = Output::kPrintDialog;
  };
  const std::string site = "[emit]\nxFant=TREVANEQUIPAMENTOS\n";
  const Case cases[] = {
      {"", {}},
      {"[emit]\nxFant=VALMORE\n", {.final_price_column = true}},
      {"[emit]\nxFant=Valmore\n", {}},
      {site, {.site_emitter = true, .fantasy_name = false}},
      {site + "[Danfe]\nFantasia=N\n", {.fantasy_name = false}},
      {"[Danfe]\nRazao=N\n", {.emitter_name = false}},
      {"[Danfe]\nRazao=s\n", {.emitter_name = false}},
      {"", {.short_item_heading = true}, Output::kPreview},
      // The run's output decides, not the option it was chosen from.
      {"[Danfe]\nPreview=S\n", {}, Output::kPdfFile},
      {"[emit]\nCNPJ=48273915000162\n", {.exit_date_and_hour = false}},
      {"[Danfe]\nOcultarSaida=S\n", {.exit_date_and_hour = false}},
      {"[Danfe]\nOcultarSaida=s\n", {}},
      {"[emit]\nCNPJ=27364819000145\n", {.wide_logo = true}},
      {"[emit]\nCNPJ=27.364.819/0001-45\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseLayoutVariant(invoice::IniFile::Parse(c.ini), c.output), c.variant) << c.ini;
  }
}

// The texts written on every sheet: the sheet label, and the additional data
// whole on every sheet when it fits one box, else each sheet's own part.
TEST(BindingsTest, SheetTexts) {
  const std::vector<std::string> one = {"ALL"};
  const std::vector<std::string> two = {"FIRST", "SECOND"};
  struct Case {
    Composer composer;
    SheetContext sheet;
    std::string text;
  };
  // An empty span has size 0, not 1, so every page gets an index past the end and shows nothing.
  // The same happens on page 3 with two parts. A total of 0 is what the counting pass shows.
  const Case cases[] = {
      {Composer::kSheetLabel, {.page = 2, .total = 3}, "FL 2/3"},
      {Composer::kSheetLabel, {.page = 1, .total = 0}, "FL 1/0"},
      {Composer::kAdditionalData, {.page = 1, .total = 3, .additional_data = one}, "ALL"},
      {Composer::kAdditionalData, {.page = 3, .total = 3, .additional_data = one}, "ALL"},
      {Composer::kAdditionalData, {.page = 1, .total = 3, .additional_data = two}, "FIRST"},
      {Composer::kAdditionalData, {.page = 2, .total = 3, .additional_data = two}, "SECOND"},
      {Composer::kAdditionalData, {.page = 3, .total = 3, .additional_data = two}, ""},
      {Composer::kAdditionalData, {.page = 1, .total = 1}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PassText(c.composer, c.sheet), c.text) << c.sheet.page << " " << c.text;
  }
  // kSystemLine is written by the fill, so PassText refuses it.
  EXPECT_THROW(PassText(Composer::kSystemLine, {.page = 1, .total = 1}), std::logic_error);
}

// The first pass after the fill counts the sheets; later passes show that
// count, and a new fill counts again.
TEST(BindingsTest, TheCountingPassDecidesTheSheetCount) {
  // Fixed font metrics make the wrapping, and so the sheet count, the same on every run; 85 items
  // fill three sheets.
  Danfe danfe(std::make_shared<report::FixedFontMetrics>());
  testing::InvoiceFile file;
  file.AddItems(85);
  const invoice::IniFile three = file.Parse();
  danfe.Fill(three, Output::kPrintDialog);
  // Fill resets the count. The first RunPass then records its page count and later passes keep
  // that count.
  EXPECT_EQ(danfe.total_sheets(), 0);
  const report::Document counting = danfe.RunPass();
  ASSERT_EQ(counting.pages.size(), 3u);
  EXPECT_EQ(danfe.total_sheets(), 3);
  // During the counting pass the labels read a total of 0, so the last sheet leaves "FL 3/0".
  EXPECT_EQ(danfe.report().label("QRLNumPagina").caption(), "FL 3/0");
  EXPECT_EQ(support::MakeSheets(danfe).pages.size(), 3u);
  // MakeSheets leaves the count in the label, so it runs at least one pass after the counting one.
  EXPECT_EQ(danfe.report().label("QRLNumPagina").caption(), "FL 3/3");

  testing::InvoiceFile small;
  small.AddItems(2);
  const invoice::IniFile one = small.Parse();
  danfe.Fill(one, Output::kPrintDialog);
  // A new Fill clears the count left by the previous invoice, so this one is counted afresh.
  EXPECT_EQ(danfe.total_sheets(), 0);
  EXPECT_EQ(support::MakeSheets(danfe).pages.size(), 1u);
  EXPECT_EQ(danfe.total_sheets(), 1);
  EXPECT_EQ(danfe.report().label("QRLNumPagina").caption(), "FL 1/1");
}

}  // namespace
}  // namespace danfe
