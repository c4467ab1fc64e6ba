#pragma once

#include <functional>
#include <string>

#include "platform/print/print_job.h"
#include "report/page.h"

namespace platform {

// The print dialog on the default printer, page range 1..pages preset to
// all of it. On OK stores the choices in `request` (all pages: 0 and 0; the
// dialog's and the printer properties' options as print-system options) and
// returns true; Cancel returns false. Throws PrintError when there is no
// default printer. Whether the chosen printer is still there is for the
// print to find out. Needs a display.
bool RunPrintDialog(PrintRequest& request, int pages);

// The preview window: maximised at 140 %, the first page shown. Its print
// button calls `print` with the request the window holds (all pages on the
// default printer unless its printer setup changed them). A command of the
// window that fails (printing, printer setup, saving a PDF) hands its error
// to `show_failure`, and the window stays. Returns when the user closed the
// window. Needs a display.
void RunPreview(const report::Document& document,
                const std::function<void(const PrintRequest&)>& print,
                const std::function<void(const std::exception&)>& show_failure);

}  // namespace platform
