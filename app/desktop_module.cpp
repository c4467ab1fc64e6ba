// The desktop module itself: libdanfe-desktop.so, loaded by the program
// when it first needs a window.
#include "app/desktop_module.h"

#include "platform/gui/desktop.h"
#include "platform/gui/print_dialog.h"
#include "platform/gui/printing.h"

namespace app {
namespace {

// The Qt side of DesktopModule: each call starts the GUI application before its window, so
// whichever call comes first starts it.
class QtDesktop : public DesktopModule {
 public:
  void ShowMessage(const Message& message) override {
    platform::StartApplication();
    platform::ShowMessage(
        message.caption, message.text,
        message.error_icon ? platform::MessageIcon::kError : platform::MessageIcon::kNone);
  }
  void ShowMainWindowUntilClosed() override {
    platform::StartApplication();
    platform::ShowMainWindowUntilClosed();
  }
  std::optional<platform::PrintRequest> RunPrintDialog(
      int pages, platform::PrinterCatalog& printers) override {
    platform::StartApplication();
    platform::PrintRequest request;
    // A false return from the dialog is Cancel and gives an empty result; otherwise the request it
    // filled goes back.
    if (!platform::RunPrintDialog(request, pages, printers)) return std::nullopt;
    return request;
  }
  void RunPreview(const report::Document& document,
                  const platform::PreviewCommands& commands) override {
    platform::StartApplication();
    platform::RunPreview(document, commands);
  }
};

}  // namespace
}  // namespace app

// Unmangled and exported so that the loader can resolve it by the name kDesktopModuleEntry.
extern "C" __attribute__((visibility("default"))) app::DesktopModule* DanfeDesktopModule() {
  // Created on the first call and never deleted: every call returns the same module, alive to the
  // end of the process.
  static app::QtDesktop* desktop = new app::QtDesktop;
  return desktop;
}
