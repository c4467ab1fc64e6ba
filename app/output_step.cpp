#include "app/output_step.h"

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "danfe/danfe.h"
#include "danfe/output_choice.h"
#include "invoice/ini_reader.h"
#include "platform/pdf/pdf.h"
#include "platform/print/print_server.h"
#include "report/report.h"

namespace app {
namespace {

// The queue that Exportar=S prints on; the default printer when the server
// has none of that name.
constexpr char kPdfCreatorQueue[] = "PDFCreator";

}  // namespace

ServerPrinting::ServerPrinting() = default;

ServerPrinting::~ServerPrinting() {
  if (ahead_.joinable()) ahead_.join();
}

void ServerPrinting::LookAhead(const std::string& queue) {
  const std::lock_guard lock(ahead_mutex_);
  if (server_ || ahead_.joinable()) return;
  ahead_ = std::thread([this, queue] {
    try {
      server_ = std::make_unique<platform::PrintServer>();
      server_->LookUp(queue.empty() ? std::string() : server_->QueueNamed(queue));
    } catch (...) {
      ahead_failure_ = std::current_exception();
    }
  });
}

void ServerPrinting::AwaitAhead() {
  const std::lock_guard lock(ahead_mutex_);
  if (!ahead_.joinable()) return;
  ahead_.join();
  if (ahead_failure_) std::rethrow_exception(std::exchange(ahead_failure_, nullptr));
}

platform::PrintServer& ServerPrinting::Server() {
  AwaitAhead();
  if (!server_) server_ = std::make_unique<platform::PrintServer>();
  return *server_;
}

void ServerPrinting::Connect() { Server(); }

platform::PrinterCatalog& ServerPrinting::Printers() { return catalog_; }

std::string ServerPrinting::QueueNamed(const std::string& name) {
  return Server().QueueNamed(name);
}

void ServerPrinting::Print(const report::Document& document,
                           const platform::PrintRequest& request) {
  platform::PrintServer& server = Server();
  if (document.pages.empty()) return;
  platform::PrintDocument(server, document, request);
}

void ServerPrinting::WritePdfFile(const report::Document& document, const std::string& path) {
  platform::WritePdfFile(document, path);
}

void RunOutputStep(const danfe::OutputChoice& output, danfe::Danfe& danfe, bool logo_not_loaded,
                   Desktop& desktop, Printing& printing) {
  // Where a pass is, or once was (docs/kept-on-purpose.md).
  const auto logo_message = [&] {
    if (logo_not_loaded) desktop.Show(LogoNotLoaded());
  };
  const auto pass = [&] {
    logo_message();
    return danfe.RunPass();
  };
  pass();
  const int total_sheets = danfe.total_sheets();
  // A new pass, only its sheets from `first` to `last` (0: no bound): the
  // one place where a range is cut.
  const auto sheets = [&](int first, int last) {
    report::Document document = pass();
    std::erase_if(document.pages, [&](const report::Page& page) {
      return (first != 0 && page.number() < first) || (last != 0 && page.number() > last);
    });
    return document;
  };
  const auto print = [&](const platform::PrintRequest& request) {
    printing.Print(sheets(request.first_page, request.last_page), request);
  };

  // Every sheet of the counting pass, on the default printer.
  const platform::PrintRequest every_sheet{.printer = {},
                                           .copies = 1,
                                           .first_page = 1,
                                           .last_page = total_sheets,
                                           .landscape = false,
                                           .options = {},
                                           .paper = {}};
  switch (output.output) {
    case danfe::Output::kPreview: {
      const report::Document shown = pass();
      desktop.RunPreview(
          shown,
          {.print = print,
           .save_pdf = [&](const std::string& path) { printing.WritePdfFile(shown, path); },
           .printers = &printing.Printers(),
           .failed = {}},
          danfe::kPreviewOption);
      return;
    }
    case danfe::Output::kPdfFile:
      printing.WritePdfFile(sheets(1, total_sheets), output.pdf_file);
      return;
    case danfe::Output::kPdfCreator: {
      platform::PrintRequest request = every_sheet;
      request.printer = printing.QueueNamed(kPdfCreatorQueue);
      print(request);
      return;
    }
    case danfe::Output::kDefaultPrinter:
      logo_message();
      // The server is reached before the pass, as for the dialog.
      printing.Connect();
      print(every_sheet);
      return;
    case danfe::Output::kPrintDialog: {
      logo_message();
      const std::optional<platform::PrintRequest> chosen =
          desktop.RunPrintDialog(total_sheets, printing.Printers(), danfe::kPrintDialogOption);
      if (!chosen) return;
      try {
        print(*chosen);
      } catch (const platform::PrintError& e) {
        // A printer that went away while the dialog was open must not turn
        // into the default one; the print itself found out.
        if (e.kind() == platform::PrintError::Kind::kPrinterMissing && e.name() == chosen->printer)
          throw platform::PrintError(platform::PrintError::Kind::kPrinterGone, chosen->printer);
        throw;
      }
      return;
    }
  }
}

void PrintDanfe(const invoice::IniFile& data_file, const LogoFolder& logos, Desktop& desktop,
                std::shared_ptr<const report::FontMetrics> metrics, Printing& printing) {
  const danfe::OutputChoice output = danfe::ChooseOutput(data_file);
  // What the output needs from outside the program starts now, beside the
  // fill: the printer of a print at once, the windows' module.
  switch (output.output) {
    case danfe::Output::kPdfCreator:
      printing.LookAhead(kPdfCreatorQueue);
      break;
    case danfe::Output::kDefaultPrinter:
      printing.LookAhead({});
      break;
    case danfe::Output::kPreview:
    case danfe::Output::kPrintDialog:
      desktop.Preload();
      break;
    case danfe::Output::kPdfFile:
      break;
  }
  const Logo logo = logos.Load(danfe::LogoFileName(data_file));
  danfe::Danfe danfe(std::move(metrics));
  danfe.Fill(data_file, output.output, logo.picture);
  RunOutputStep(output, danfe, logo.not_loaded, desktop, printing);
}

}  // namespace app
