#include "danfe/bindings.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "danfe/barcode.h"
#include "danfe/variants.h"
#include "encoding/ascii.h"
#include "encoding/utf8.h"
#include "invoice/format.h"
#include "invoice/ini_reader.h"
#include "invoice/item_table.h"

namespace danfe {

namespace {

// The foot of every sheet names the management system that issued the invoice.
constexpr std::string_view kSystemLine =
    "Gerada pelo sistema KOLVE - www.kolve.com.br - (54) - 3045-7700";

// The web address that ends the site emitter's address.
constexpr std::string_view kSiteEmitterAddress = "www.trevanequipamentos.com.br";

// The first `count` characters of `text` from position `first` (from 0),
// fewer when the text is shorter.
std::string Substring(const std::string& text, std::size_t first, std::size_t count) {
  return std::string(encoding::CodePointSubstr(text, first, count));
}

bool Shows(Shown shown, const LayoutVariant& variant) {
  switch (shown) {
    case Shown::kAlways:
      return true;
    case Shown::kEmitterName:
      return variant.emitter_name;
    case Shown::kFantasyName:
      return variant.fantasy_name;
    case Shown::kExitDateAndHour:
      return variant.exit_date_and_hour;
  }
  return true;
}

std::string EmitterAddress(const FillContext& c) {
  auto read = [&](std::string_view key, std::string_view fallback = {}) {
    return c.data.ReadText("enderEmit", key, fallback);
  };
  const std::string number = read("nro", "0");
  std::string address = read("xLgr") + ", " + (number == "0" ? "S/N" : number);
  const std::string complement = read("xCpl");
  if (!complement.empty()) address += " " + complement;
  const std::string cep = read("CEP");
  address += " " + read("xBairro") + " - " + read("xMun") + " - " + read("UF") +
             " - Cep: " + Substring(cep, 0, 5) + "-" + Substring(cep, 5, 3);
  const std::string phone = read("fone");
  if (!phone.empty()) address += " - Fone: " + phone;
  if (c.variant.site_emitter) address += "\r\nsite: " + std::string(kSiteEmitterAddress);
  return address;
}

// A CPF has its own eleven-digit mask; under the CNPJ's it would be split at
// the wrong places.
std::string RecipientCnpjOrCpf(const FillContext& c) {
  if (const std::string cnpj = c.data.ReadText("dest", "CNPJ", ""); !cnpj.empty()) {
    return invoice::ApplyMask(invoice::kCnpjMask, cnpj);
  }
  if (const std::string cpf = c.data.ReadText("dest", "CPF", ""); !cpf.empty()) {
    return invoice::ApplyMask(invoice::kCpfMask, cpf);
  }
  return {};
}

// Unlike the emitter's, the recipient's address has no CEP: it has a box of
// its own.
std::string RecipientAddress(const FillContext& c) {
  auto read = [&](std::string_view key, std::string_view fallback = {}) {
    return c.data.ReadText("enderDest", key, fallback);
  };
  std::string address = read("xLgr");
  const std::string number = read("nro", "0");
  if (!number.empty()) address += ", " + (number == "0" ? std::string("S/N") : number);
  const std::string complement = read("xCpl");
  if (!complement.empty()) address += " " + complement;
  return address;
}

// The FATURA box holds two lines of 197.4 mm at most, and every installment
// after the first adds at least " | ", " - ", "//" and " - " to its text, more
// than 5 mm of glyphs at 8 points: installments past this number can never
// reach the sheet. They are not composed, which bounds the text whatever
// num_parcelas says; only the sections the file really has among them are
// read, for a malformed value there fails the fill as it would in the text.
constexpr std::int64_t kShownInstallments = 1000;

// The N of a section named "dup=N", N in decimal without leading zeros; 0
// for any other name.
std::int64_t InstallmentNumber(std::string_view name) {
  if (name.size() < 5 || name.size() > 14) return 0;
  if (!encoding::EqualIgnoringAsciiCase(name.substr(0, 4), "dup=")) return 0;
  if (name[4] == '0') return 0;
  std::int64_t n = 0;
  for (char c : name.substr(4)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "001 - 10/01/2013 - 100,00 | 002 - ...": the first installment shows its
// date and value only when it has both, the later ones always.
std::string Installments(const FillContext& c) {
  const std::int64_t count = c.data.ReadInt("DadosNota", "num_parcelas", 0);
  const std::int64_t composed = std::min(count, kShownInstallments);
  std::string text;
  for (std::int64_t i = 1; i <= composed; ++i) {
    const std::string section = "dup=" + std::to_string(i);
    const std::string number = c.data.ReadText(section, "nDup", "");
    const std::string due = c.data.ReadText(section, "dVenc", "");
    const std::string value = c.data.ReadText(section, "vDup", "");
    if (i == 1) {
      text = number;
      if (!due.empty() && !value.empty()) {
        text += " - " + invoice::FormatIsoDate(due) + " - " + invoice::FormatMoney(value);
      }
    } else {
      text += " | " + number + " - " + invoice::FormatIsoDate(due) + " - " +
              invoice::FormatMoney(value);
    }
  }
  if (count > composed) {
    std::vector<std::int64_t> later;
    for (std::string_view name : c.data.SectionNames()) {
      const std::int64_t n = InstallmentNumber(name);
      if (n > composed && n <= count) later.push_back(n);
    }
    std::sort(later.begin(), later.end());
    for (std::int64_t n : later) {
      invoice::FormatMoney(c.data.ReadText("dup=" + std::to_string(n), "vDup", ""));
    }
  }
  return text;
}

// Emitters outside the normal tax regime show the CSOSN in the CST column,
// once the grid holds an item.
std::string TaxCodeHeading(const FillContext& c) {
  bool has_items = false;
  for (std::size_t i = 0; i < c.items.size() && !has_items; ++i) {
    has_items = !c.items.row(i).padding();
  }
  return has_items && c.data.ReadText("emit", "CRT", "") != "3" ? "CSOSN" : "CST";
}

}  // namespace

std::string FieldText(const Field& field, const FillContext& c) {
  if (!Shows(field.shown, c.variant)) return {};
  if (field.format == Format::kInvoiceNumber) {
    return invoice::FormatInvoiceNumber(c.data.ReadInt(field.section, field.key, 0));
  }
  const std::string value = c.data.ReadText(field.section, field.key, field.fallback);
  switch (field.format) {
    case Format::kText:
      return value;
    case Format::kMoney:
      return invoice::FormatMoney(value);
    case Format::kIsoDate:
      return invoice::FormatIsoDate(value);
    case Format::kSeries:
      return invoice::FormatSeries(value);
    case Format::kCnpj:
      return invoice::ApplyMask(invoice::kCnpjMask, value);
    case Format::kAccessKey:
      return invoice::ApplyMask(invoice::kAccessKeyMask, value);
    case Format::kInvoiceNumber:
      break;
  }
  throw std::logic_error("no text for the field " + std::string(field.key));
}

std::string ComposeText(Composer composer, const FillContext& c) {
  const invoice::IniFile& data = c.data;
  switch (composer) {
    case Composer::kReceiptLine:
      return "RECEBI(EMOS) DE (" + data.ReadText("emit", "xNome", "") +
             ") OS PRODUTOS CONSTANTES DA NOTA FISCAL INDICADA AO LADO:";
    case Composer::kEntryOrExit:
      return data.ReadText("ide", "tpNF", "1") == "1" ? "1" : "2";
    case Composer::kEmitterAddress:
      return EmitterAddress(c);
    case Composer::kRecipientCnpjOrCpf:
      return RecipientCnpjOrCpf(c);
    case Composer::kRecipientAddress:
      return RecipientAddress(c);
    case Composer::kInstallments:
      return Installments(c);
    case Composer::kTotalOnStub:
      return "Valor total da nota: " + invoice::FormatMoney(data.ReadText("ICMSTot", "vNF", ""));
    case Composer::kFreightPayer: {
      const std::string freight = data.ReadText("transp", "modFrete", "");
      return freight == "0" ? "1" : freight == "1" ? "2" : "";
    }
    case Composer::kTaxCodeHeading:
      return TaxCodeHeading(c);
    case Composer::kSystemLine:
      return std::string(kSystemLine);
    case Composer::kSheetLabel:
    case Composer::kAdditionalData:
      break;
  }
  throw std::logic_error("the composer is not written by the fill");
}

std::string AdditionalData(const invoice::IniFile& data) {
  return data.ReadText("infAdic", "infCpl", "") + "\r\nProtocolo: ";
}

std::string PassText(Composer composer, const SheetContext& sheet) {
  if (composer == Composer::kSheetLabel) {
    return "FL " + std::to_string(sheet.page) + "/" + std::to_string(sheet.total);
  }
  if (composer == Composer::kAdditionalData) {
    const std::span<const std::string> boxes = sheet.additional_data;
    if (boxes.size() == 1) return boxes.front();
    const auto part = static_cast<std::size_t>(sheet.page) - 1;
    return part < boxes.size() ? boxes[part] : std::string();
  }
  throw std::logic_error("the composer is written by the fill");
}

report::Picture FillPicture(PictureSource picture, const FillContext& c) {
  if (picture != PictureSource::kAccessKeyBarcode) {
    throw std::logic_error("the logo is handed in by the run");
  }
  return report::Picture(MakeAccessKeyBarcode(c.data.ReadText("CHAVEACESSO", "ID", "0")));
}

}  // namespace danfe
