#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "app/messages.h"
#include "platform/gui/printing.h"
#include "platform/print/print_server.h"
#include "platform/print/printer_catalog.h"
#include "report/page.h"
#include "report/picture.h"

namespace app {

// Every window the program shows, and nothing else: message boxes, the
// main window left after a failure, the print dialog and the preview. The
// windows return what the user chose; the program asks the print server,
// prints and writes PDF files. It
// lives in a module of its own, libdanfe-desktop.so beside the program,
// loaded on first use, so that a run that needs none of it (a PDF file,
// printing without the dialog, messages without a display) does not pay for
// loading the GUI libraries (Qt). Logos in Windows metafiles are drawn by
// the helper program danfe-metafile instead (platform/metafile/helper.h).
//
// Every call needs a display; app::Desktop decides what happens without
// one. Texts are UTF-8; failures are exceptions with facts,
// worded by the program (app/messages.h). The GUI application starts with
// the first call.
class DesktopModule {
 public:
  virtual ~DesktopModule() = default;

  // A modal message box with one OK button, centred on the screen; returns
  // when the user pressed OK.
  virtual void ShowMessage(const Message& message) = 0;
  // The main window "DANFE", empty, until the user closes it.
  virtual void ShowMainWindowUntilClosed() = 0;
  // The print dialog "Imprimir DANFE" on the printers of `printers`,
  // opening on the default one (platform/gui/print_dialog.h), page range
  // 1..pages preset to all of it. On OK the user's choices (all pages: 0
  // and 0; the dialog's options as print-system options); empty on Cancel.
  // What `printers.DefaultPrinter()` throws comes out of this call.
  virtual std::optional<platform::PrintRequest> RunPrintDialog(
      int pages, platform::PrinterCatalog& printers) = 0;
  // The preview window, maximised at 140 %, the first page shown; returns
  // when the user closed it.
  virtual void RunPreview(const report::Document& document,
                          const platform::PreviewCommands& commands) = 0;
};

// The module's file name, and the name of the function it exports:
// extern "C" DesktopModule* DanfeDesktopModule(), which returns the module,
// alive to the end of the process.
inline constexpr const char* kDesktopModuleFile = "libdanfe-desktop.so";
inline constexpr const char* kDesktopModuleEntry = "DanfeDesktopModule";

// The module, loaded from the program's folder on the first call. Throws
// Failure when it cannot be loaded.
DesktopModule& LoadDesktopModule();

}  // namespace app
