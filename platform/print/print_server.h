#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/print/printers.h"
#include "report/page.h"
#include "report/units.h"

typedef struct _http_s http_t;

namespace platform {
class StepClock;
}

namespace platform {

// Every connection attempt and every answer of the print server is awaited
// at most this long; a server that does not answer fails the print.
inline constexpr int kPrintServerTimeoutSeconds = 15;

// Print options as the print system names them ("sides",
// "two-sided-long-edge"), in the order they were chosen.
using PrintOptions = std::vector<std::pair<std::string, std::string>>;

// What one print sends: the pages as one PDF job named `job_name`.
struct PrintJob {
  std::string printer;  // a destination name; empty: the default destination
  std::string job_name;
  int copies = 1;
  PrintOptions options;  // these win over the destination's saved options
  // The paper chosen in the print dialog; none: the pages' own size (A4).
  std::optional<PaperSize> paper;
};

// One connection to the CUPS server that the environment names
// (CUPS_SERVER, client.conf), local or remote, kept for the run. Printers
// are libcups's destinations, as every CUPS program and the print dialog
// know them: the server's queues, their instances ("queue/instance", with
// the options lpoptions saved for them) and, with a local server, the
// driverless printers found on the network. Requests are answered as
// libcups answers them, authenticating without a password where it can;
// the print server asking for one fails the print. Failures are PrintError
// (below).
class PrintServer {
 public:
  // Connects and awaits one short answer, so that a server that takes
  // connections but has stopped answering is found at once.
  PrintServer();
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  // The server's own queues, as the connection's first request found them.
  std::vector<PrinterEntry> Queues() const;
  // The destination a print without a printer goes to, as libcups takes
  // the default (lpoptions, LPDEST, PRINTER, the server's). Throws when
  // there is none.
  std::string DefaultPrinter();
  // What the destination `printer` can do, from its information (one
  // request). Throws when it is missing or does not answer.
  PrinterCapabilities Capabilities(const std::string& printer);
  // Every destination as libcups lists them for people choosing a printer
  // (PrinterCatalog::FindPrinters), over libcups's own connection for the
  // calling thread, until `stop` is set.
  static void FindPrinters(const std::function<void(const PrinterEntry&, bool removed)>& found,
                           StopFlag& stop);
  // The server's own queue whose whole name equals `name` without regard to
  // letter case, as the server spells it; empty when there is none. Known
  // since the connection: no request, and no looking on the network.
  std::string QueueNamed(std::string_view name) const;
  // Sends the pages as the job and returns once the server has taken it.
  // The job asks for its paper: the one its options name (`media`,
  // `PageSize`), else the one it chose, else the one the destination's saved
  // options name, else the pages' own size (A4), by name. The pages are
  // placed on the printable area that the destination declares for that
  // paper as FitOnPaper (platform/print/paper_fit.h) says. Throws when the destination is
  // missing, stopped or refusing jobs, or the server asks for a password,
  // does not answer, refuses or drops the job.
  void Print(const report::Document& document, const PrintJob& job);
  // What Print asks the server first, asked ahead: the destination that
  // `printer` stands for (empty: the default one) and its information, so
  // that a program can ask while it makes the pages. The next Print to the
  // same printer makes neither request again, and fails as the look-up
  // failed, if it did; the answers serve that one print.
  void LookUp(const std::string& printer);

  // Shared with the callbacks that libcups calls during a request.
  struct Waits {
    std::atomic<bool> timed_out = false;
  };

 private:
  // One operation on the connection: its first step timed from here, the
  // clock stopped at its end.
  class Operation {
   public:
    explicit Operation(PrintServer& server);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

   private:
    StepClock& clock_;
  };
  struct Destination;
  // The destination a print goes to and its information; throws as Print
  // does.
  void Find(Destination& destination);

  http_t* http_ = nullptr;
  Waits waits_;
  std::unique_ptr<StepClock> clock_;        // ends a step of the connection's that takes too long
  std::vector<PrinterEntry> queues_;        // the server's own, as the probe found them
  std::unique_ptr<Destination> looked_up_;  // for the next print
};

// A failure of the print system: what went wrong, with which printer or
// server, and the print system's own reason where it gave one. The words
// for the user are the program's (app/messages.h); what() is for developers.
class PrintError : public std::runtime_error {
 public:
  enum class Kind {
    kCannotConnect,           // no connection to the server `name`
    kNoAnswer,                // the server `name` answered wrongly or not at all; `reason`
    kTimedOut,                // the server `name` sent nothing in kPrintServerTimeoutSeconds
    kNoPrinters,              // the server has no queue
    kPrinterMissing,          // the printer `name` is not among the server's queues
    kPrinterGone,             // the printer `name` chosen in the print dialog went away
    kPrinterUnavailable,      // the server gave no state for the printer `name`; `reason`
    kPrinterRejecting,        // the printer `name` does not accept jobs
    kPrinterStopped,          // the printer `name` is stopped
    kJobRefused,              // the printer `name` did not take the job
    kJobCancelled,            // the server aborted or cancelled the job on the printer `name`
    kNoDefaultPrinter,        // the print dialog has no default printer to open on
    kAuthenticationRequired,  // the server asked for a password to print on `name`
  };

  // `job_sent`: the failure came after the job was handed over, so the
  // sheets may have been printed all the same.
  PrintError(Kind kind, std::string name, std::string reason = {}, bool job_sent = false);

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }
  bool job_sent() const { return job_sent_; }

 private:
  Kind kind_;
  std::string name_;
  std::string reason_;
  bool job_sent_;
};

// How to print a document. The range (0: no bound) says which sheets the
// program sends; it cuts the document to it before printing
// (app/output_step.cpp).
struct PrintRequest {
  std::string printer;  // empty: the default printer
  int copies = 1;
  int first_page = 0;
  int last_page = 0;
  bool landscape = false;
  // What the print dialog chose beyond printer, copies and range: sides,
  // colour mode, collation, paper source and type, quality, output tray.
  PrintOptions options;
  // The paper chosen in the print dialog; none: the sheets' own, A4.
  std::optional<PaperSize> paper;
};

// The document's pages as one PDF job named after its title, sent
// to the print server, fitted onto the paper (PrintServer::Print); returns
// once the server has taken it. Throws
// PrintError when no printer is installed, the printer is missing, stopped
// or refusing jobs, or the server asks for a password, does not answer or
// drops the job.
void PrintDocument(PrintServer& server, const report::Document& document,
                   const PrintRequest& request);

}  // namespace platform
