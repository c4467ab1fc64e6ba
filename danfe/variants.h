#pragma once

// The layouts that some emitters, the [Danfe] options and the run's output
// choose instead of the default one, decided once per run and applied as
// one step before the fill writes any text. Every value is compared whole
// and with letter case: an option is on only when it is exactly "S", and a
// CNPJ matches only as the fourteen digits without punctuation.

#include "danfe/output_choice.h"

namespace invoice {
class IniFile;
}

namespace report {
class Image;
class Report;
}  // namespace report

namespace danfe {

struct LayoutVariant {
  // [emit] xFant "VALMORE": the unit value with taxes in its own column, which
  // takes the right end of the description column.
  bool final_price_column = false;
  // [Danfe] Fantasia on and [emit] xFant "TREVANEQUIPAMENTOS", whose fantasy
  // name is part of its logo: no fantasy name line, a taller name box, and the
  // address moved up, ending with the emitter's web address.
  bool site_emitter = false;
  // [Danfe] Razao on: the emitter's name is printed.
  bool emitter_name = true;
  // [Danfe] Fantasia on, and not the site emitter: the fantasy name is printed.
  bool fantasy_name = true;
  // The preview (Output::kPreview): the item heading band shrinks to three design pixels
  // while its elements keep their places, so the first row hides the headings.
  bool short_item_heading = false;
  // [emit] CNPJ not 48273915000162 and [Danfe] OcultarSaida not on: the exit
  // date and hour are printed.
  bool exit_date_and_hour = true;
  // [emit] CNPJ 27364819000145: once a logo has loaded, a wide logo across
  // the top of the emitter block with both names as plain lines under it.
  bool wide_logo = false;

  friend bool operator==(const LayoutVariant&, const LayoutVariant&) = default;
};

// The variant for the data file and the output the run chose for it.
LayoutVariant ChooseLayoutVariant(const invoice::IniFile& data, Output output);

// The sizes and switches of the variant. Touches no caption, so it may run
// before the texts are written.
void ApplyLayoutVariant(const LayoutVariant& variant, report::Report& report);

// Once, after the fill's texts, when the run has a logo, put in `logo`: the second name lines
// go, and the wide logo takes their place and moves both names under it.
void ApplyLogoLayout(const LayoutVariant& variant, report::Report& report, report::Image& logo);

}  // namespace danfe
