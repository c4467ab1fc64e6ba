/*
 * Turns a print failure's kind, printer or server name and the print system's reason into the
 * developer text that what() returns. It also turns a PrintRequest into the job that
 * PrintServer::Print sends. PrintDocument works on a copy of the request's options, so the
 * caller's request is left unchanged.
 */
#include "platform/print/print_job.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {
namespace {

const char* KindName(PrintError::Kind kind) {
  switch (kind) {
    case PrintError::Kind::kCannotConnect:
      return "cannot connect to the print server";
    case PrintError::Kind::kNoAnswer:
      return "no answer from the print server";
    case PrintError::Kind::kTimedOut:
      return "the print server timed out";
    case PrintError::Kind::kNoPrinters:
      return "no printer installed";
    case PrintError::Kind::kPrinterMissing:
      return "no such printer";
    case PrintError::Kind::kPrinterGone:
      return "the chosen printer went away";
    case PrintError::Kind::kPrinterUnavailable:
      return "printer unavailable";
    case PrintError::Kind::kPrinterRejecting:
      return "printer not accepting jobs";
    case PrintError::Kind::kPrinterStopped:
      return "printer stopped";
    case PrintError::Kind::kJobRefused:
      return "job refused";
    case PrintError::Kind::kJobCancelled:
      return "job cancelled by the print server";
    case PrintError::Kind::kNoDefaultPrinter:
      return "no default printer";
    case PrintError::Kind::kAuthenticationRequired:
      return "the print server asked for authentication";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to Kind.
  return "print failure";
}

// Example: kPrinterStopped with name "hp" and reason "" gives `printer stopped: "hp"`; an empty
// name or an empty reason drops its part.
std::string Describe(PrintError::Kind kind, const std::string& name, const std::string& reason) {
  std::string text = KindName(kind);
  if (!name.empty()) text += ": \"" + name + "\"";
  if (!reason.empty()) text += " (" + reason + ")";
  return text;
}

}  // namespace

// The base text is built from name and reason before they are moved into the members, because the
// base is initialized first.
PrintError::PrintError(Kind kind, std::string name, std::string reason, bool job_sent)
    : std::runtime_error(Describe(kind, name, reason)),
      kind_(kind),
      name_(std::move(name)),
      reason_(std::move(reason)),
      job_sent_(job_sent) {}

void PrintDocument(PrintServer& server, const report::Document& document,
                   const PrintRequest& request) {
  PrintOptions options = request.options;
  // With a "landscape" option present, Print computes no placement of its own and leaves laying
  // the sheet on the paper to the print system.
  if (request.landscape) options.emplace_back("landscape", "true");
  // A copies value of 0 or below becomes 1.
  server.Print(document, {.printer = request.printer,
                          .job_name = document.title,
                          .copies = std::max(1, request.copies),
                          .options = std::move(options),
                          .paper = request.paper});
}

}  // namespace platform
