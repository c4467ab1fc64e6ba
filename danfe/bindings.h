#pragma once

// Where the text of a layout element comes from. Each row of the layout
// tables that the DANFE writes carries one Source: a field of the data file
// with its formatting, or a named composer for the texts made of several
// values or by a rule. The fill writes the sources in the order of
// FillOrder() (danfe/layout.h).

#include <string>
#include <string_view>
#include <variant>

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
  kBarcode,        // for an image: the access-key barcode; throws on a character
                   // that is not a digit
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
  kReceiptLine,           // "RECEBI(EMOS) DE (" [emit] xNome ") OS PRODUTOS ..."
  kEntryOrExit,           // "1" when [ide] tpNF is "1" (its default), else "2"
  kEmitterAddress,        // [enderEmit] street, number, district, city, UF, CEP, phone;
                          // the site emitter's variant adds its web address
  kRecipientCodeAndName,  // [dest] xCod " - " xNome, or "SEM VALOR FISCAL"
  kRecipientName,         // [dest] xNome, or "SEM VALOR FISCAL"
  kRecipientCnpjOrCpf,    // [dest] CNPJ under the CNPJ mask, else CPF under the CPF mask
  kRecipientAddress,      // [enderDest] xLgr, nro ("0" as "S/N"), xCpl
  kInstallments,          // [dup=N] nDup - dVenc - vDup | ..., N up to [DadosNota] num_parcelas
  kTotalOnStub,           // "Valor total da nota: " and [ICMSTot] vNF as money
  kFreightPayer,          // [transp] modFrete "0" shows "1", "1" shows "2", else empty
  kTaxCodeHeading,        // "CSOSN" when the item table holds items of an emitter whose
                          // [emit] CRT is not "3", else "CST"
  kAdditionalData,        // [infAdic] infCpl, a line break, "Protocolo: " and the protocol
  kSystemLine,            // the line naming the management system
  // Not written from the data file by the fill's texts: the sheet label in
  // every pass, the logo and the lines under it from the picture handed to
  // Danfe::Fill.
  kSheetLabel,        // "FL n/m": the page's number and the run's sheet count
  kLogo,              // [DadosNota] NomeLogoDanfe, the picture in the program's folder
  kNameUnderLogo,     // the emitter's name line under the wide logo
  kFantasyUnderLogo,  // the fantasy name line under the wide logo
};

// Whether the fill writes the composer's text; the others are written in
// every pass.
constexpr bool WrittenByFill(Composer c) { return c < Composer::kSheetLabel; }

// What an element shows: nothing of the data file (shapes, static captions),
// a field or a composed text.
using Source = std::variant<std::monostate, Field, Composer>;

// What the sources read from.
struct FillContext {
  const invoice::IniFile& data;
  const LayoutVariant& variant;
  const invoice::ItemTable& items;
};

// A field's text; the empty text when the variant keeps the field out.
// Throws invoice::ConversionError on a value its format cannot convert. Not for
// kBarcode, which makes a picture.
std::string FieldText(const Field& field, const FillContext& context);

// A composer's text. Only for the composers the fill writes. Throws
// invoice::ConversionError on a value that does not convert.
std::string ComposeText(Composer composer, const FillContext& context);

// Shorthands for the layout tables.
constexpr Field Text(std::string_view section, std::string_view key) { return {section, key}; }
constexpr Field Money(std::string_view section, std::string_view key) {
  return {section, key, Format::kMoney};
}
constexpr Field IsoDate(std::string_view section, std::string_view key) {
  return {section, key, Format::kIsoDate};
}

}  // namespace danfe
