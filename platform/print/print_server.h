#pragma once

#include <string>
#include <utility>
#include <vector>

typedef struct _http_s http_t;
typedef struct _ipp_s ipp_t;

namespace platform {

// Every connection attempt and every answer of the print server is awaited
// at most this long; a server that does not answer fails the print.
inline constexpr int kPrintServerTimeoutSeconds = 15;

// Print options as the print system names them ("sides",
// "two-sided-long-edge"), in the order they were chosen.
using PrintOptions = std::vector<std::pair<std::string, std::string>>;

// The queue a printer name stands for: an instance of a queue
// ("queue/instance", from lpoptions) prints on its queue.
std::string QueueOf(const std::string& printer);

// A connection to the CUPS server that the environment names (CUPS_SERVER,
// client.conf), local or remote, on which every request waits a bounded
// time for its answer. Failures are PrintError (platform/print_job.h).
class PrintServer {
 public:
  // Connects and asks one short question, so that a server that takes
  // connections but has stopped answering is found at once.
  PrintServer();
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  // The server's queues, in its order (by name).
  std::vector<std::string> PrinterNames();
  // The user's default printer (LPDEST, PRINTER, lpoptions, then the
  // server's), or the empty text when there is none.
  std::string DefaultPrinter();
  // Throws unless the queue exists, is not stopped and accepts jobs.
  void CheckQueue(const std::string& printer);
  // Sends the PDF as one job and returns the id the server gave it.
  int Submit(const std::string& printer, const std::string& job_name, const std::string& pdf,
             int copies, const PrintOptions& options);
  // Throws when the server has aborted or cancelled the job.
  void CheckJob(const std::string& printer, int job_id);

 private:
  // Sends the request (and frees it), with `document` as its data, and
  // returns the server's answer. Throws when none comes in time; `job_sent`
  // says whether a print job may have been taken before that.
  ipp_t* Ask(ipp_t* request, bool job_sent, const std::string& document = {});

  http_t* http_ = nullptr;
  std::string default_;  // the server's own default queue
};

}  // namespace platform
