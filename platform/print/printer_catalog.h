#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/print/print_server.h"
#include "platform/print/printers.h"

namespace platform {

// What a print dialog lists and offers, asked of the print server. Failures
// are PrintError (platform/print/print_server.h).
class PrinterCatalog {
 public:
  virtual ~PrinterCatalog() = default;
  // The printer a dialog opens on: the default one, as a print without the
  // dialog would take it. Throws PrintError kNoDefaultPrinter when there is
  // none, also when the server cannot be reached.
  virtual std::string DefaultPrinter() = 0;
  // The server's own queues; known since the connection, so at once.
  virtual std::vector<PrinterEntry> Queues() = 0;
  // Every destination as libcups lists it for people choosing a printer:
  // the queues, their instances, and the driverless printers found on the
  // network, each given to `found` as it comes (again when it changes; with
  // `removed` when it went away), until `stop` is set. Blocks; runs on a
  // thread of its own, `found` on that thread.
  virtual void FindPrinters(
      const std::function<void(const PrinterEntry& entry, bool removed)>& found,
      StopFlag& stop) = 0;
  // What `printer` can do; blocks for one request to the server (a
  // driverless printer's temporary queue may take longer), over a
  // connection of its own, so that it can run on a thread of its own.
  virtual PrinterCapabilities Capabilities(const std::string& printer) = 0;
};

// The catalogue of the server that `server` connects to (on first use; it
// is asked for on the calling thread only).
class ServerCatalog : public PrinterCatalog {
 public:
  explicit ServerCatalog(std::function<PrintServer&()> server) : server_(std::move(server)) {}
  std::string DefaultPrinter() override;
  std::vector<PrinterEntry> Queues() override;
  void FindPrinters(const std::function<void(const PrinterEntry& entry, bool removed)>& found,
                    StopFlag& stop) override;
  PrinterCapabilities Capabilities(const std::string& printer) override;

 private:
  std::function<PrintServer&()> server_;
};

}  // namespace platform
