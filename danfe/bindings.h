#pragma once

// Where the text of a layout element comes from. Each row of the layout
// tables that the DANFE writes carries one Source: a field of the data file
// with its formatting, or a named composer for the texts made of several
// values or by a rule, or a picture. The fill writes the sources in the
// order of FillOrder() (danfe/layout.h); what changes from sheet to sheet
// is written on every sheet while a pass runs (PassText).

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "report/picture.h"

namespace invoice {
class IniFile;
class ItemTable;
}  // namespace invoice

namespace danfe {

struct LayoutVariant;

// How a value read from the data file becomes text.
enum class Format {
  kText,           // as stored
  kMoney,          // invoice::FormatMoney; throws on a value that does not convert
  kIsoDate,        // invoice::FormatIsoDate
  kInvoiceNumber,  // invoice::FormatInvoiceNumber of the value read as an integer, 0
                   // when it is missing or not one
  kSeries,         // invoice::FormatSeries; throws on a value that is not an integer
  kCnpj,           // invoice::ApplyMask with the CNPJ mask
  kAccessKey,      // invoice::ApplyMask with the access-key mask
};

// Which choice of the layout variant (danfe/variants.h) lets a field be
// written; when the variant says no, its element keeps the empty text.
enum class Shown { kAlways, kEmitterName, kFantasyName, kExitDateAndHour };

// One [section] key of the data file, read with `fallback` for a missing key,
// then formatted.
struct Field {
  std::string_view section;
  std::string_view key;
  Format format = Format::kText;
  std::string_view fallback = {};
  Shown shown = Shown::kAlways;

  friend constexpr bool operator==(const Field&, const Field&) = default;
};

// The texts made of several values, or decided by a rule.
enum class Composer {
  // Written by the fill (ComposeText).
  kReceiptLine,         // "RECEBI(EMOS) DE (" [emit] xNome ") OS PRODUTOS ..."
  kEntryOrExit,         // "1" when [ide] tpNF is "1" (its default), else "2"
  kEmitterAddress,      // [enderEmit] street, number, district, city, UF, CEP, phone;
                        // the site emitter's variant adds its web address
  kRecipientCnpjOrCpf,  // [dest] CNPJ under the CNPJ mask, else CPF under the CPF mask
  kRecipientAddress,    // [enderDest] xLgr, nro ("0" as "S/N"), xCpl
  kInstallments,        // [dup=N] nDup - dVenc - vDup | ..., N up to [DadosNota] num_parcelas
  kTotalOnStub,         // "Valor total da nota: " and [ICMSTot] vNF as money
  kFreightPayer,        // [transp] modFrete "0" shows "1", "1" shows "2", else empty
  kTaxCodeHeading,      // "CSOSN" when the item table holds items of an emitter whose
                        // [emit] CRT is not "3", else "CST"
  kSystemLine,          // the line naming the management system
  // Written on every sheet while a pass runs, not by the fill (PassText).
  kSheetLabel,      // "FL n/m": the page's number and the run's sheet count
  kAdditionalData,  // the sheet's part of AdditionalData (SheetContext)
};

// Whether the fill writes the composer's text; the others are written in
// every pass.
constexpr bool WrittenByFill(Composer c) { return c < Composer::kSheetLabel; }

// The pictures of the sheet.
enum class PictureSource {
  kAccessKeyBarcode,  // [CHAVEACESSO] ID as a Code 128 barcode (AccessKeyBarcode)
  kLogo,              // [DadosNota] NomeLogoDanfe, the picture in the program's folder,
                      // which the run loads and hands in
};

// What an element shows: nothing of the data file (shapes, static captions),
// a field, a composed text or a picture.
using Source = std::variant<std::monostate, Field, Composer, PictureSource>;

// Whether the fill writes the source; the sheet label and the additional
// data are written on every sheet of a pass, the logo handed in by the run.
constexpr bool WrittenByFill(const Source& source) {
  if (const Composer* c = std::get_if<Composer>(&source)) return WrittenByFill(*c);
  if (const PictureSource* p = std::get_if<PictureSource>(&source)) {
    return *p == PictureSource::kAccessKeyBarcode;
  }
  return std::holds_alternative<Field>(source);
}

// What the sources read from.
struct FillContext {
  const invoice::IniFile& data;
  const LayoutVariant& variant;
  const invoice::ItemTable& items;
};

// A field's text; the empty text when the variant keeps the field out.
// Throws invoice::ConversionError on a value its format cannot convert.
std::string FieldText(const Field& field, const FillContext& context);

// A composer's text. Only for the composers the fill writes. Throws
// invoice::ConversionError on a value that does not convert.
std::string ComposeText(Composer composer, const FillContext& context);

// [infAdic] infCpl, a line break and "Protocolo: ", which stays empty: only
// invoices without a protocol are printed.
std::string AdditionalData(const invoice::IniFile& data);

// What the texts written on every sheet read from.
struct SheetContext {
  int page = 0;   // the sheet's number, from 1
  int total = 0;  // the run's sheet count; 0 in the counting pass
  // The additional data as the boxes of consecutive sheets show it: one box
  // when it fits, which every sheet then shows; otherwise each sheet shows
  // its own part, and the sheets after the last part none.
  std::span<const std::string> additional_data = {};
};

// A composer's text on one sheet. Only for the composers that every pass
// writes.
std::string PassText(Composer composer, const SheetContext& sheet);

// A picture the fill writes: the access key's barcode ("0" when the key is
// missing). Throws std::runtime_error on a character that is not a digit.
report::Picture FillPicture(PictureSource picture, const FillContext& context);

// Shorthands for the layout tables.
constexpr Field Text(std::string_view section, std::string_view key) { return {section, key}; }
constexpr Field Money(std::string_view section, std::string_view key) {
  return {section, key, Format::kMoney};
}
constexpr Field IsoDate(std::string_view section, std::string_view key) {
  return {section, key, Format::kIsoDate};
}

}  // namespace danfe
