/*
 * Reads the [Danfe] options in a fixed precedence: Preview, ArquivoPDF, Exportar, then LayoutIden
 * or showSetup, falling back to the print dialog.
 */
#include "danfe/output_choice.h"

#include "invoice/ini_reader.h"

namespace danfe {

OutputChoice ChooseOutput(const invoice::IniFile& data) {
  const auto option = [&](const char* key, const char* fallback) {
    return data.ReadText("Danfe", key, fallback);
  };
  if (option("Preview", "") == "S") return {.output = Output::kPreview, .pdf_file = {}};
  if (std::string path = option("ArquivoPDF", ""); !path.empty())
    return {.output = Output::kPdfFile, .pdf_file = std::move(path)};
  if (option("Exportar", "") == "S") return {.output = Output::kPdfCreator, .pdf_file = {}};
  // A missing showSetup reads as "S", so only a present value other than "S", even an empty one,
  // skips the dialog.
  if (option("LayoutIden", "") == "quirena" || option("showSetup", "S") != "S")
    return {.output = Output::kDefaultPrinter, .pdf_file = {}};
  return {.output = Output::kPrintDialog, .pdf_file = {}};
}

}  // namespace danfe
