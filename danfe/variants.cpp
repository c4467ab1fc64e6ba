/*
 * Turns the invoice's emitter fields, the [Danfe] options and the run's output into one
 * LayoutVariant, then applies it to the report in two steps. ApplyLayoutVariant sets sizes and
 * switches before any text is written. ApplyLogoLayout runs after the fill's texts, when a logo
 * has loaded. Emitters are recognised only by an exact, case-sensitive match of the fantasy name
 * or of the unpunctuated CNPJ, and an option is on only when it reads exactly "S".
 */
#include "danfe/variants.h"

#include <string>
#include <string_view>

#include "danfe/output_choice.h"
#include "danfe/sizes.h"
#include "invoice/ini_reader.h"
#include "report/report.h"

namespace danfe {

namespace {

constexpr std::string_view kFinalPriceEmitter = "VALMORE";
constexpr std::string_view kSiteEmitter = "TREVANEQUIPAMENTOS";
constexpr std::string_view kNoExitDateCnpj = "48273915000162";
constexpr std::string_view kWideLogoCnpj = "27364819000145";

constexpr const char* kFinalPriceElements[] = {"QRShapePrecoFinal", "QRLabelPTotal",
                                               "QRShapePrecoFinal2", "QRDBTextPTotal"};

// A missing key yields the fallback, so Fantasia and Razao are on by default and OcultarSaida is
// off; any other present value, such as "s" or an empty one, counts as off.
bool OptionOn(const invoice::IniFile& data, std::string_view option, std::string_view fallback) {
  return data.ReadText("Danfe", option, fallback) == "S";
}

}  // namespace

LayoutVariant ChooseLayoutVariant(const invoice::IniFile& data, Output output) {
  const std::string fantasy = data.ReadText("emit", "xFant", "");
  const std::string cnpj = data.ReadText("emit", "CNPJ", "");
  const bool fantasia = OptionOn(data, "Fantasia", "S");
  // The site layout also needs Fantasia on: with Fantasia "N" the site emitter gets the default
  // emitter block and, through fantasy_name, no fantasy line either.
  const bool site_emitter = fantasia && fantasy == kSiteEmitter;
  return {
      .final_price_column = fantasy == kFinalPriceEmitter,
      .site_emitter = site_emitter,
      .emitter_name = OptionOn(data, "Razao", "S"),
      .fantasy_name = fantasia && !site_emitter,
      .short_item_heading = output == Output::kPreview,
      // The option is not read for the emitter that never shows them.
      .exit_date_and_hour = cnpj != kNoExitDateCnpj && !OptionOn(data, "OcultarSaida", "N"),
      .wide_logo = cnpj == kWideLogoCnpj,
  };
}

// The default layout sets the description's width too: it runs over the
// place of the final-price column.
void ApplyLayoutVariant(const LayoutVariant& variant, report::Report& report) {
  report.element("QRDBTextNomeProduto")
      .set_width(variant.final_price_column ? sizes::kDescriptionBesideFinalPrice
                                            : sizes::kDescriptionWidth);
  // The loop sets the switch both ways, so every other emitter gets the four final-price elements
  // turned off.
  for (const char* name : kFinalPriceElements) {
    report.element(name).set_enabled(variant.final_price_column);
  }
  if (variant.site_emitter) {
    report.element("QRLRazao_Emit").set_height(sizes::kSiteEmitterNameHeight);
    report::Element& address = report.element("QRLEndereco_Emit");
    address.set_top(sizes::kSiteEmitterAddressTop);
    address.set_height(sizes::kSiteEmitterAddressHeight);
  }
  if (variant.short_item_heading) {
    report.band("QRChildBandDescricaoItens").set_height(sizes::kShortItemHeadingBand);
  }
}

// The wide logo leaves no room beside it: both names move under it, as plain
// left-aligned lines (which the fill wrote with the same fields).
void ApplyLogoLayout(const LayoutVariant& variant, report::Report& report, report::Image& logo) {
  // The second name lines go off first, whatever the variant, so only the wide-logo path below
  // turns them back on.
  report.element("QRLRazao_Emit2").set_enabled(false);
  report.element("QRLabelFantisiaEmit2").set_enabled(false);
  if (!variant.wide_logo) return;
  // The wide logo swaps which pair of name lines is on: the pair beside the logo goes off, and the
  // pair under it, which the fill has already captioned, comes on.
  logo.set_width(sizes::kWideLogoWidth);
  logo.set_height(sizes::kWideLogoHeight);
  report.element("QRLRazao_Emit2").set_enabled(true);
  report.element("QRLabelFantisiaEmit2").set_enabled(true);
  report.element("QRLRazao_Emit").set_enabled(false);
  report.element("QRLabelFantisiaEmit").set_enabled(false);
}

}  // namespace danfe
