#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop.h"
#include "app/logo.h"
#include "platform/print/print_server.h"
#include "platform/print/printer_catalog.h"
#include "report/font.h"
#include "report/page.h"

namespace invoice {
class IniFile;
}

namespace danfe {
class Danfe;
struct OutputChoice;
}  // namespace danfe

namespace app {

// Where the sheets go besides the desktop: the print server and PDF files.
class Printing {
 public:
  virtual ~Printing() = default;
  // Reaches the print server (connecting on first use). Throws PrintError
  // when the server cannot be reached.
  virtual void Connect() = 0;
  // What a print dialog lists and offers; reaches the print server when
  // first asked.
  virtual platform::PrinterCatalog& Printers() = 0;
  // Reaches the print server and returns its own queue whose whole name
  // equals `name` without regard to letter case, as the server spells it;
  // empty when there is none. Looks for no printer on the network.
  virtual std::string QueueNamed(const std::string& name) = 0;
  // A print at once is coming: to the server's queue named `queue`
  // (QueueNamed) if there is one, else to the default printer. Reaching the
  // server and looking the printer up may start now, while the sheets are
  // made; each call above and Print wait for it, and fail as it failed.
  virtual void LookAhead(const std::string& queue) { (void)queue; }
  // The pages as one job (platform/print/print_server.h), through the same
  // connection; nothing when there are none.
  virtual void Print(const report::Document& document, const platform::PrintRequest& request) = 0;
  // The pages as a PDF file at `path` (UTF-8), replacing it at once and
  // whole, or leaving an earlier file untouched (platform/pdf/pdf.h).
  virtual void WritePdfFile(const report::Document& document, const std::string& path) = 0;
};

// The CUPS server that the environment names, over one connection for the
// run; libcups connects it again when the server closed it while a print
// dialog or the preview was open.
class ServerPrinting : public Printing {
 public:
  ServerPrinting();
  ~ServerPrinting() override;
  void Connect() override;
  platform::PrinterCatalog& Printers() override;
  std::string QueueNamed(const std::string& name) override;
  // On a thread of its own: connecting, the probe and the printer's
  // look-up (PrintServer::LookUp).
  void LookAhead(const std::string& queue) override;
  void Print(const report::Document& document, const platform::PrintRequest& request) override;
  void WritePdfFile(const report::Document& document, const std::string& path) override;

 private:
  platform::PrintServer& Server();
  // Waits for the look-up ahead, once; throws when it could not connect.
  void AwaitAhead();

  std::unique_ptr<platform::PrintServer> server_;
  std::mutex ahead_mutex_;
  std::thread ahead_;
  std::exception_ptr ahead_failure_;
  platform::ServerCatalog catalog_{[this]() -> platform::PrintServer& { return Server(); }};
};

// Previews, prints or writes the filled DANFE as `output` says
// (danfe/output_choice.h). It starts with the DANFE's counting pass, whose
// sheets are the ones that go out without a print dialog and that the
// dialog offers; then one more pass for the preview, the printer or the
// file (and one for each print from the preview). When the logo did not
// load, its message is shown before every pass, and once more before
// printing at once or the dialog, where a pass once counted the dialog's
// pages: it keeps its number and place (docs/kept-on-purpose.md).
void RunOutputStep(const danfe::OutputChoice& output, danfe::Danfe& danfe, bool logo_not_loaded,
                   Desktop& desktop, Printing& printing);

// Builds the DANFE from the data file and outputs it. The logo is loaded
// from `logos` once, before the fill.
void PrintDanfe(const invoice::IniFile& data_file, const LogoFolder& logos, Desktop& desktop,
                std::shared_ptr<const report::FontMetrics> metrics, Printing& printing);

}  // namespace app
