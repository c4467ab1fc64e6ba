#include "app/output_step.h"

#include <optional>
#include <utility>

#include "danfe/danfe.h"
#include "danfe/output_choice.h"
#include "encoding/ascii.h"
#include "invoice/ini_reader.h"
#include "platform/pdf/pdf.h"
#include "platform/print/print_server.h"
#include "report/report.h"

namespace app {
namespace {

// The destinations for the print dialog, from one list. A server that
// cannot be reached has none, as the dialog has always found it: then there
// is no default printer to open on.
platform::Printers DialogPrinters(Printing& printing) {
  platform::Printers printers;
  try {
    printers = printing.ListPrinters();
  } catch (const platform::PrintError&) {
  }
  if (printers.default_printer.empty())
    throw platform::PrintError(platform::PrintError::Kind::kNoDefaultPrinter, {});
  return printers;
}

}  // namespace

ServerPrinting::ServerPrinting() = default;
ServerPrinting::~ServerPrinting() = default;

platform::PrintServer& ServerPrinting::Server() {
  if (!server_) server_ = std::make_unique<platform::PrintServer>();
  return *server_;
}

void ServerPrinting::Connect() { Server(); }

platform::Printers ServerPrinting::ListPrinters() { return Server().ListPrinters(); }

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

std::string FindPrinter(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& listed : names)
    if (encoding::EqualIgnoringAsciiCase(listed, name)) return listed;
  return {};
}

void RunOutputStep(const danfe::OutputChoice& output, danfe::Danfe& danfe,
                   const std::function<void()>& each_pass, Desktop& desktop, Printing& printing) {
  const auto pass = [&] {
    each_pass();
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

  switch (output.output) {
    case danfe::Output::kPreview: {
      const report::Document shown = pass();
      desktop.RunPreview(
          shown,
          {.print = print,
           .save_pdf = [&](const std::string& path) { printing.WritePdfFile(shown, path); },
           .dialog_printer = [&] { return DialogPrinters(printing).default_printer; },
           .failed = {}},
          "Preview=S");
      return;
    }
    case danfe::Output::kPdfFile:
      printing.WritePdfFile(sheets(1, total_sheets), output.pdf_file);
      return;
    case danfe::Output::kPdfCreator:
    case danfe::Output::kDefaultPrinter:
    case danfe::Output::kPrintDialog:
      break;
  }
  platform::PrintRequest request{.printer = {},
                                 .copies = 1,
                                 .first_page = 1,
                                 .last_page = total_sheets,
                                 .landscape = false,
                                 .options = {},
                                 .paper = {}};
  if (output.output == danfe::Output::kPdfCreator) {
    request.printer = printing.QueueNamed("PDFCreator");
    print(request);
    return;
  }
  each_pass();
  if (output.output == danfe::Output::kDefaultPrinter) {
    // The server is reached before the pass, as for the dialog.
    printing.Connect();
    print(request);
    return;
  }
  // The server's list, fetched once: the dialog opens on its default
  // printer, and the choice is spelt as the list spells it.
  platform::Printers printers;
  const std::optional<platform::PrintRequest> chosen = desktop.RunPrintDialog(
      total_sheets,
      [&] {
        printers = DialogPrinters(printing);
        return printers.default_printer;
      },
      "showSetup=S");
  if (!chosen) return;
  request = *chosen;
  request.printer = FindPrinter(printers.names, chosen->printer);
  // A printer that went away while the dialog was open must not turn into
  // the default one; the print itself finds out whether it is still there.
  const auto gone = [&] {
    return platform::PrintError(platform::PrintError::Kind::kPrinterGone, chosen->printer);
  };
  if (request.printer.empty()) throw gone();
  try {
    print(request);
  } catch (const platform::PrintError& e) {
    if (e.kind() == platform::PrintError::Kind::kPrinterMissing && e.name() == request.printer)
      throw gone();
    throw;
  }
}

void PrintDanfe(const invoice::IniFile& data_file, Desktop& desktop,
                std::shared_ptr<const report::FontMetrics> metrics, Printing& printing) {
  const danfe::OutputChoice output = danfe::ChooseOutput(data_file);
  if (output.output == danfe::Output::kPreview || output.output == danfe::Output::kPrintDialog)
    desktop.Preload();
  const Logo logo = desktop.LoadLogo(danfe::LogoFileName(data_file));
  danfe::Danfe danfe(std::move(metrics));
  danfe.Fill(data_file, logo.picture);
  RunOutputStep(
      output, danfe,
      [&] {
        if (logo.not_loaded) desktop.Show(LogoNotLoaded());
      },
      desktop, printing);
}

}  // namespace app
