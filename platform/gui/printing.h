#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/print/print_server.h"
#include "platform/print/printer_catalog.h"
#include "report/page.h"

namespace platform {

// The preview window's commands that come back to the program.
struct PreviewCommands {
  // The print button, with the request that the window's printer setup
  // holds (all pages on the default printer unless changed there).
  std::function<void(const PrintRequest&)> print;
  // Save PDF, with the path the user chose (UTF-8).
  std::function<void(const std::string&)> save_pdf;
  // What the printer setup lists and offers (platform/gui/print_dialog.h);
  // none: the printer setup does nothing.
  PrinterCatalog* printers = nullptr;
  // A command of the window failed (printing, printer setup, saving a
  // PDF); the window stays open.
  std::function<void(const std::exception&)> failed;
};

// The preview window: maximised at 140 %, the first page shown. Its
// commands (print, printer setup, save PDF) call back into the program; one
// that fails hands its error to `failed`, and the window stays.
// Returns when the user closed the window. Needs a display.
void RunPreview(const report::Document& document, const PreviewCommands& commands);

}  // namespace platform
