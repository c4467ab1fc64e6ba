#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/print/print_server.h"
#include "report/page.h"

namespace platform {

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
