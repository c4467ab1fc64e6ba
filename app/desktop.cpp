#include "app/desktop.h"

#include <unistd.h>

#include <climits>

#include "app/desktop_module.h"
#include "app/messages.h"
#include "platform/pdf.h"
#include "platform/pictures.h"
#include "platform/print_job.h"
#include "platform/session.h"

namespace app {

namespace {

// Without a display a message is a line on standard error, which needs no
// GUI library.
// A module that cannot be loaded must not hide the message it was to show.
void Show(const Message& message) {
  if (platform::HasDisplay()) {
    try {
      Desktop().ShowMessage(message.caption, message.text, message.error_icon);
      return;
    } catch (const std::exception& e) {
      platform::PrintMessageLine(message.caption, FailureText(e));
    }
  }
  platform::PrintMessageLine(message.caption, message.text);
}

// The desktop module, for an option that needs a window: without a display
// the option fails instead of waiting for a window nobody sees.
DesktopModule& DesktopWithWindows(const char* option) {
  DesktopModule& desktop = Desktop();
  if (!platform::HasDisplay()) throw Failure(NeedsWindowText(option));
  return desktop;
}

}  // namespace

void DesktopUi::Show(const Message& message) { app::Show(message); }

void DesktopUi::KeepMainWindowOpen() {
  if (!platform::HasDisplay()) return;
  try {
    Desktop().ShowMainWindowUntilClosed();
  } catch (const std::exception& e) {
    platform::PrintMessageLine("Danfe", FailureText(e));
  }
}

std::filesystem::path DesktopServices::ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

report::Picture DesktopServices::LoadPicture(const std::filesystem::path& path) {
  // Every report pass asks again; the file is decoded once per run.
  if (!logo_ || logo_->path != path) {
    logo_ = Logo{.path = path, .picture = {}, .error = {}};
    try {
      logo_->picture =
          platform::LoadPicture(path, [](const std::string& bytes, const std::string& extension) {
            return Desktop().DrawMetafile(bytes, extension);
          });
    } catch (...) {
      logo_->error = std::current_exception();
    }
  }
  if (logo_->error) std::rethrow_exception(logo_->error);
  return *logo_->picture;
}

void DesktopServices::ShowLogoError() { Show(LogoNotLoaded()); }

int DesktopOutput::Prepare() { return static_cast<int>(danfe_.report().Run().pages.size()); }

void DesktopOutput::Preview() {
  const report::Document document = danfe_.report().Run();
  DesktopWithWindows("Preview=S")
      .RunPreview(
          document,
          [this](const platform::PrintRequest& request) {
            platform::PrintDocument(danfe_.report().Run(), request);
          },
          [](const std::exception& e) { Show(PreviewCommandFailed(e)); });
}

void DesktopOutput::Print(const PrintSettings& settings) {
  const std::vector<std::string> names = PrinterNames();
  platform::PrintRequest request{
      .printer =
          settings.printer_index >= 0 && settings.printer_index < static_cast<int>(names.size())
              ? names[settings.printer_index]
              : std::string(),
      .copies = settings.copies,
      .first_page = settings.first_page,
      .last_page = settings.last_page,
      .landscape = settings.landscape,
      .options = settings.options,
  };
  platform::PrintDocument(Server(), danfe_.report().Run(), request);
}

bool DesktopOutput::PrinterSetup(PrintSettings& settings, int pages) {
  platform::PrintRequest request;
  if (!DesktopWithWindows("showSetup=S").RunPrintDialog(request, pages)) return false;
  // The list as it is now: a printer may have gone while the dialog was open.
  server_.reset();
  printers_ = Server().PrinterNames();
  settings.printer_index = FindPrinter(*printers_, request.printer);
  // A printer that went away since the dialog's check must not turn into
  // the default one.
  if (settings.printer_index < 0 && !request.printer.empty()) {
    throw platform::PrintError(platform::PrintError::Kind::kPrinterGone, request.printer);
  }
  settings.copies = request.copies;
  settings.landscape = request.landscape;
  settings.first_page = request.first_page;
  settings.last_page = request.last_page;
  settings.options = request.options;
  return true;
}

std::vector<std::string> DesktopOutput::PrinterNames() {
  // Asked once: the output step finds a printer in the list, and printing
  // takes it from the same list.
  if (!printers_) printers_ = Server().PrinterNames();
  return *printers_;
}

platform::PrintServer& DesktopOutput::Server() {
  if (!server_) server_ = std::make_unique<platform::PrintServer>();
  return *server_;
}

void DesktopOutput::WritePdfFile(const std::string& path, int first_page, int last_page) {
  report::Document document = danfe_.report().Run();
  std::erase_if(document.pages, [&](const report::Page& page) {
    return page.number() < first_page || page.number() > last_page;
  });
  platform::WritePdfFile(document, path);
}

void PrintDanfe(const invoice::IniFile& data_file, danfe::Services& services,
                std::shared_ptr<const report::FontMetrics> metrics) {
  danfe::Danfe danfe(std::move(metrics), services);
  danfe.Fill(data_file);
  DesktopOutput output(danfe);
  RunOutputStep(data_file, output, [&](int sheets) { danfe.set_total_sheets(sheets); });
}

}  // namespace app
