#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/print/print_job.h"
#include "report/page.h"

namespace platform {

// The print dialog on the printer that `printer` gives (the default one, as
// the program found it), page range 1..pages preset to all of it. `printer`
// is called once, after Qt has set up its own printer, so that the two can
// wait for the print server at the same time; what it throws comes out
// with no dialog shown. On OK stores the choices in
// `request` (all pages: 0 and 0; the dialog's and the printer properties'
// options as print-system options; a paper other than A4 by its size) and
// returns true; Cancel returns false. The dialog opens on the request's
// paper, A4 when it has none.
// Whether the chosen printer is still there is for the print to find out.
// Needs a display.
bool RunPrintDialog(PrintRequest& request, int pages, const std::function<std::string()>& printer);

// What the preview window's commands ask of the program.
struct PreviewCallbacks {
  // The print button, with the request that the window's printer setup
  // holds (all pages on the default printer unless changed there).
  std::function<void(const PrintRequest&)> print;
  // Save PDF, with the path the user chose (UTF-8).
  std::function<void(const std::string&)> save_pdf;
  // The printer that the printer setup opens on; throws when there is none.
  std::function<std::string()> dialog_printer;
  // A command that failed; the window stays.
  std::function<void(const std::exception&)> show_failure;
};

// The preview window: maximised at 140 %, the first page shown. Its
// commands (print, printer setup, save PDF) call back into the program; one
// that fails hands its error to `show_failure`, and the window stays.
// Returns when the user closed the window. Needs a display.
void RunPreview(const report::Document& document, const PreviewCallbacks& callbacks);

}  // namespace platform
