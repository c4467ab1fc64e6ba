/*
 * Checks a request against the server's printer names and picks the target printer: the requested
 * one, else the default, else the first name. It then cuts the pages to the requested range,
 * renders them to PDF, submits one job and checks that job. Each failure throws PrintError with a
 * Windows-1252 message.
 */
#include "platform/print_job.h"

#include <algorithm>

#include "invoice/cp1252.h"
#include "platform/pdf.h"

namespace platform {
namespace {

// Messages are written in UTF-8 here and converted, since PrintError carries Windows-1252 text.
[[noreturn]] void Fail(const std::string& utf8) { throw PrintError(invoice::Utf8ToCp1252(utf8)); }

bool Listed(const std::vector<std::string>& names, const std::string& printer) {
  // Matches QueueOf(printer) rather than the whole name against the server's names.
  return std::find(names.begin(), names.end(), QueueOf(printer)) != names.end();
}

}  // namespace

std::vector<std::string> PrinterNames() { return PrintServer().PrinterNames(); }

void PrintDocument(const report::Document& document, const PrintRequest& request) {
  // First the server itself, so that a server that is down is not taken for
  // one without printers.
  PrintServer server;
  PrintDocument(server, document, request);
}

void PrintDocument(PrintServer& server, const report::Document& document,
                   const PrintRequest& request) {
  // An empty list fails before any default is asked for.
  const std::vector<std::string> names = server.PrinterNames();
  if (names.empty()) Fail("Nenhuma impressora est\u00e1 instalada; o DANFE n\u00e3o foi impresso");
  std::string target = request.printer.empty() ? server.DefaultPrinter() : request.printer;
  if (target.empty()) target = names.front();  // printers but no default: the first one
  if (!Listed(names, target)) {
    Fail("A impressora \"" + target + "\" n\u00e3o est\u00e1 dispon\u00edvel");
  }
  server.CheckQueue(target);

  const auto out_of_range = [&](const report::Page& page) {
    return (request.first_page != 0 && page.number() < request.first_page) ||
           (request.last_page != 0 && page.number() > request.last_page);
  };
  std::string pdf;
  // When every page is in range, the document is rendered without a copy. For example, first_page
  // 2 with last_page 0 keeps pages 2 onward.
  if (std::none_of(document.pages.begin(), document.pages.end(), out_of_range)) {
    pdf = PdfBytes(document);
  } else {
    report::Document sheets = document;
    std::erase_if(sheets.pages, out_of_range);
    // A range that selects no page sends nothing and returns without an error.
    if (sheets.pages.empty()) return;
    pdf = PdfBytes(sheets);
  }
  PrintOptions options = request.options;
  if (request.landscape) options.emplace_back("landscape", "true");
  // Copies below 1 are sent as 1; landscape goes in as one more option after the dialog's own.
  const int job = server.Submit(target, document.title, pdf, std::max(1, request.copies), options);
  server.CheckJob(target, job);
}

}  // namespace platform
