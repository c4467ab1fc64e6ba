#pragma once

#include "platform/print/print_server.h"
#include "platform/print/printer_catalog.h"

namespace platform {

// The print dialog "Imprimir DANFE": printer (with its state and location),
// pages (all, or a range within 1..pages), copies and collation, paper,
// orientation, two-sided printing, colour, and the paper source, paper
// type, quality and output tray that the printer offers.
//
// It opens at once on the printer `printers.DefaultPrinter()` names (what
// that throws comes out with no dialog shown), listing the server's queues;
// instances and the printers found on the network join the list while it
// is open, and what the chosen printer can do is asked on a thread of its
// own, so that no wait holds the window. The paper is A4, the sheets' own,
// or the request's paper when the printer has it.
//
// Print (Enter) stores the choices in `request` (all pages: 0 and 0; the
// options as the print system names them; a paper other than A4 by its
// size) and returns true; Cancel (Esc) returns false. Whether the chosen
// printer is still there is for the print to find out. Needs a display.
bool RunPrintDialog(PrintRequest& request, int pages, PrinterCatalog& printers);

}  // namespace platform
