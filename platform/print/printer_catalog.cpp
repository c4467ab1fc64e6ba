#include "platform/print/printer_catalog.h"

#include "platform/print/print_server.h"

namespace platform {

std::string ServerCatalog::DefaultPrinter() {
  try {
    return server_().DefaultPrinter();
  } catch (const PrintError&) {
    // No server, no printer, or a default that is not there: no dialog can
    // open on a printer.
    throw PrintError(PrintError::Kind::kNoDefaultPrinter, {});
  }
}

std::vector<PrinterEntry> ServerCatalog::Queues() { return server_().Queues(); }

void ServerCatalog::FindPrinters(
    const std::function<void(const PrinterEntry& entry, bool removed)>& found, StopFlag& stop) {
  PrintServer::FindPrinters(found, stop);
}

PrinterCapabilities ServerCatalog::Capabilities(const std::string& printer) {
  // A connection of the calling thread's own.
  PrintServer server;
  return server.Capabilities(printer);
}

}  // namespace platform
