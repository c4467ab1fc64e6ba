#pragma once

// Where a run's sheets go, as the data file's [Danfe] options ask: the one
// place that reads them. Each option acts only on its exact value ("S" in
// capitals, "quirena" in small letters); the first of these that acts
// decides.

#include <string>

namespace invoice {
class IniFile;
}

namespace danfe {

enum class Output {
  kPreview,         // Preview=S: the preview window (its print button prints every sheet)
  kPdfFile,         // ArquivoPDF not empty: that PDF file; no printer, no dialog
  kPdfCreator,      // Exportar=S: at once on "PDFCreator" (any letter case), else the default
  kDefaultPrinter,  // LayoutIden=quirena, or showSetup other than S: at once on the default
  kPrintDialog,     // otherwise (showSetup=S is the default): the print dialog first
};

struct OutputChoice {
  Output output = Output::kPrintDialog;
  // kPdfFile: the file's path (UTF-8, as every text of the data file).
  std::string pdf_file;

  friend bool operator==(const OutputChoice&, const OutputChoice&) = default;
};

OutputChoice ChooseOutput(const invoice::IniFile& data);

// The options that ask for a window, as a message names them.
inline constexpr const char* kPreviewOption = "Preview=S";
inline constexpr const char* kPrintDialogOption = "showSetup=S";

}  // namespace danfe
