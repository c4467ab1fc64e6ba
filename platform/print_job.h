#pragma once

#include <stdexcept>
#include <string>

#include "platform/print_server.h"
#include "report/page.h"

namespace platform {

// A failure of the print system, with the message for the user in
// Windows-1252 like every error message of the program.
class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How to print a document. A page is sent when (first_page is 0 or its
// number is at least first_page) and (last_page is 0 or at most last_page).
struct PrintRequest {
  std::string printer;  // empty: the default printer
  int copies = 1;
  int first_page = 0;
  int last_page = 0;
  bool landscape = false;
  // What the print dialog chose beyond printer, copies and range: sides,
  // colour mode, collation, paper source, the printer's own properties.
  PrintOptions options;
};

// The installed printers (CUPS queues), in the print system's order.
std::vector<std::string> PrinterNames();

// The pages in range as one PDF job named after the document's title, sent
// to the print server; returns once the server has taken it. Throws
// PrintError when no printer is installed, the printer is missing, stopped
// or refusing jobs, or the server does not answer or drops the job.
void PrintDocument(PrintServer& server, const report::Document& document,
                   const PrintRequest& request);
// The same on a connection of its own.
void PrintDocument(const report::Document& document, const PrintRequest& request);

}  // namespace platform
