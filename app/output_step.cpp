#include "app/output_step.h"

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

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

ServerPrinting::ServerPrinting() = default;
ServerPrinting::~ServerPrinting() = default;

platform::PrintServer& ServerPrinting::Server() {
  if (!server_) server_ = std::make_unique<platform::PrintServer>();
  return *server_;
}

std::vector<std::string> ServerPrinting::Connect() { return Server().PrinterNames(); }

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
    if (SameIgnoringCase(listed, name)) return listed;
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
    case danfe::Output::kPreview:
      desktop.RunPreview(pass(), print, "Preview=S");
      return;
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
                                 .options = {}};
  if (output.output == danfe::Output::kPdfCreator) {
    request.printer = FindPrinter(printing.Connect(), "PDFCreator");
    print(request);
    return;
  }
  each_pass();
  if (output.output == danfe::Output::kPrintDialog) {
    const std::optional<platform::PrintRequest> chosen =
        desktop.RunPrintDialog(total_sheets, "showSetup=S");
    if (!chosen) return;
    request = *chosen;
    // The destinations as they are now: a printer may have gone while the
    // dialog was open, and it must not turn into the default one.
    request.printer = FindPrinter(printing.Connect(), chosen->printer);
    if (request.printer.empty() && !chosen->printer.empty()) {
      throw platform::PrintError(platform::PrintError::Kind::kPrinterGone, chosen->printer);
    }
  } else {
    // The server is reached before the pass, as after the dialog.
    printing.Connect();
  }
  print(request);
}

void PrintDanfe(const invoice::IniFile& data_file, Desktop& desktop,
                std::shared_ptr<const report::FontMetrics> metrics, Printing& printing) {
  const Logo logo = desktop.LoadLogo(danfe::LogoFileName(data_file));
  danfe::Danfe danfe(std::move(metrics));
  danfe.Fill(data_file, logo.picture);
  RunOutputStep(
      danfe::ChooseOutput(data_file), danfe,
      [&] {
        if (logo.not_loaded) desktop.Show(LogoNotLoaded());
      },
      desktop, printing);
}

}  // namespace app
