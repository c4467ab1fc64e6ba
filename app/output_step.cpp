#include "app/output_step.h"

#include <optional>
#include <utility>

#include "danfe/danfe.h"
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

int PageCount(const report::Document& document) { return static_cast<int>(document.pages.size()); }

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
  platform::PrintDocument(Server(), document, request);
}

void ServerPrinting::WritePdfFile(const report::Document& document, const std::string& path) {
  platform::WritePdfFile(document, path);
}

std::string FindPrinter(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& listed : names)
    if (SameIgnoringCase(listed, name)) return listed;
  return {};
}

void RunOutputStep(const invoice::IniFile& data_file, const std::function<report::Document()>& pass,
                   Desktop& desktop, Printing& printing) {
  auto option = [&](const char* key, const char* fallback) {
    return data_file.ReadText("Danfe", key, fallback);
  };
  // The counting pass: the sheets it produced are the ones the sheet labels
  // count and the range printed without a dialog.
  const int total_sheets = PageCount(pass());

  if (option("Preview", "") == "S") {
    desktop.RunPreview(
        pass(), [&](const platform::PrintRequest& request) { printing.Print(pass(), request); },
        "Preview=S");
    return;
  }
  if (const std::string pdf = data_file.ReadText("Danfe", "ArquivoPDF", ""); !pdf.empty()) {
    report::Document document = pass();
    std::erase_if(document.pages,
                  [&](const report::Page& page) { return page.number() > total_sheets; });
    printing.WritePdfFile(document, pdf);
    return;
  }
  platform::PrintRequest request{.printer = {},
                                 .copies = 1,
                                 .first_page = 1,
                                 .last_page = total_sheets,
                                 .landscape = false,
                                 .options = {}};
  if (option("Exportar", "") == "S") {
    request.printer = FindPrinter(printing.Connect(), "PDFCreator");
    printing.Print(pass(), request);
    return;
  }
  const int pages = PageCount(pass());
  if (option("LayoutIden", "") != "quirena" && option("showSetup", "S") == "S") {
    const std::optional<platform::PrintRequest> chosen =
        desktop.RunPrintDialog(pages, "showSetup=S");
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
  printing.Print(pass(), request);
}

void PrintDanfe(const invoice::IniFile& data_file, Desktop& desktop,
                std::shared_ptr<const report::FontMetrics> metrics, Printing& printing) {
  const Logo logo = desktop.LoadLogo(danfe::LogoFileName(data_file));
  danfe::Danfe danfe(std::move(metrics));
  danfe.Fill(data_file, logo.picture);
  RunOutputStep(
      data_file,
      [&] {
        if (logo.not_loaded) desktop.Show(LogoNotLoaded());
        return danfe.RunPass();
      },
      desktop, printing);
}

}  // namespace app
