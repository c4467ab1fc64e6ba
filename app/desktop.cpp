#include "app/desktop.h"

#include <future>
#include <utility>

#include "platform/session/session.h"

namespace app {
Desktop::Desktop() : Desktop(LoadDesktopModule, platform::HasDisplay()) {}

Desktop::Desktop(ModuleLoader module, bool has_display)
    : module_(std::move(module)), has_display_(has_display) {}

Desktop::~Desktop() {
  if (preload_.valid()) preload_.wait();
}

void Desktop::Preload() {
  if (!has_display_ || preload_.valid()) return;
  preload_ = std::async(std::launch::async, [module = module_] {
    try {
      module();
    } catch (const std::exception&) {
      // Said by the call that needs the module, which loads it again.
    }
  });
}

DesktopModule& Desktop::Module() {
  if (preload_.valid()) preload_.wait();
  return module_();
}

void Desktop::Show(const Message& message) {
  if (has_display_) {
    try {
      Module().ShowMessage(message);
      return;
    } catch (const std::exception& e) {
      platform::PrintMessageLine(message.caption, FailureText(e));
    }
  }
  platform::PrintMessageLine(message.caption, message.text);
}

void Desktop::KeepMainWindowOpen() {
  if (!has_display_) return;
  try {
    Module().ShowMainWindowUntilClosed();
  } catch (const std::exception& e) {
    platform::PrintMessageLine("Danfe", FailureText(e));
  }
}

// A module that does not load is reported before a missing display, as the
// program always has: it is the fault to mend first.
DesktopModule& Desktop::WithWindows(std::string_view option) {
  DesktopModule& module = Module();
  if (!has_display_) throw Failure(NeedsWindowText(option));
  return module;
}

namespace {

// The catalogue with its default printer asked for ahead, on a thread of its
// own: the connection, libcups's loading and the lookup take place while the
// module starts the GUI, which takes longer. The dialog asks for the default
// before anything else, so that nothing else uses the connection meanwhile.
class DefaultAhead : public platform::PrinterCatalog {
 public:
  explicit DefaultAhead(platform::PrinterCatalog& printers)
      : printers_(printers),
        default_(
            std::async(std::launch::async, [&printers] { return printers.DefaultPrinter(); })) {}
  ~DefaultAhead() override {
    if (default_.valid()) default_.wait();
  }
  std::string DefaultPrinter() override { return default_.get(); }
  std::vector<platform::PrinterEntry> Queues() override { return printers_.Queues(); }
  void FindPrinters(const std::function<void(const platform::PrinterEntry&, bool)>& found,
                    platform::StopFlag& stop) override {
    printers_.FindPrinters(found, stop);
  }
  platform::PrinterCapabilities Capabilities(const std::string& printer) override {
    return printers_.Capabilities(printer);
  }

 private:
  platform::PrinterCatalog& printers_;
  std::future<std::string> default_;
};

}  // namespace

std::optional<platform::PrintRequest> Desktop::RunPrintDialog(int pages,
                                                              platform::PrinterCatalog& printers,
                                                              std::string_view option) {
  DesktopModule& module = WithWindows(option);
  DefaultAhead ahead(printers);
  return module.RunPrintDialog(pages, ahead);
}

void Desktop::RunPreview(const report::Document& document, platform::PreviewCommands commands,
                         std::string_view option) {
  DesktopModule& module = WithWindows(option);
  commands.failed = [this](const std::exception& e) { Show(PreviewCommandFailed(e)); };
  module.RunPreview(document, commands);
}

}  // namespace app
