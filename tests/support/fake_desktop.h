#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/desktop.h"
#include "app/desktop_module.h"

namespace support {

// The printers of a print dialog in tests: `name` alone, the default.
struct OnePrinter : platform::PrinterCatalog {
  explicit OnePrinter(std::string printer) : name(std::move(printer)) {}
  std::string DefaultPrinter() override { return name; }
  std::vector<platform::PrinterEntry> Queues() override {
    platform::PrinterEntry entry;
    entry.name = name;
    return {entry};
  }
  void FindPrinters(const std::function<void(const platform::PrinterEntry&, bool)>&,
                    platform::StopFlag&) override {}
  platform::PrinterCapabilities Capabilities(const std::string&) override { return {}; }

  std::string name;
};

// The desktop module for tests: writes down what a run shows, in order, and
// answers the print dialog as the test says.
//
//   "message: <caption>: <text>"   a message box without icon
//   "error: <caption>: <text>"     a message box with the error icon
//   "main window"                  the empty main window after a failure
//   "print dialog 1-<pages> on <printer>"  the print dialog
//   "preview <pages> pages"        the preview window
class FakeDesktop : public app::DesktopModule {
 public:
  std::vector<std::string> shown;
  // The print dialog's answer: the choices of OK, or empty for Cancel.
  std::optional<platform::PrintRequest> dialog_choice = platform::PrintRequest{};
  // Called inside the preview, as if the user pressed its buttons.
  std::function<void(const platform::PreviewCommands&)> in_preview;
  // How often the program loaded the module.
  int loads = 0;

  void ShowMessage(const app::Message& message) override {
    shown.push_back((message.error_icon ? "error: " : "message: ") + message.caption + ": " +
                    message.text);
  }
  void ShowMainWindowUntilClosed() override { shown.push_back("main window"); }
  std::optional<platform::PrintRequest> RunPrintDialog(
      int pages, platform::PrinterCatalog& printers) override {
    shown.push_back("print dialog 1-" + std::to_string(pages) + " on " + printers.DefaultPrinter());
    return dialog_choice;
  }
  void RunPreview(const report::Document& document,
                  const platform::PreviewCommands& commands) override {
    shown.push_back("preview " + std::to_string(document.pages.size()) + " pages");
    if (in_preview) in_preview(commands);
  }

  // The program's desktop over this module.
  app::Desktop Desktop(bool has_display = true) {
    return app::Desktop(
        [this]() -> app::DesktopModule& {
          ++loads;
          return *this;
        },
        has_display);
  }
};

}  // namespace support
