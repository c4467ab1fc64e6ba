#include "platform/print/print_server.h"

#include <cups/cups.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/print/print_job.h"

namespace platform {
namespace {

constexpr int kTimeoutMs = kPrintServerTimeoutSeconds * 1000;

[[noreturn]] void Fail(PrintError::Kind kind, const std::string& name,
                       const std::string& reason = {}, bool job_sent = false) {
  throw PrintError(kind, name, reason, job_sent);
}

// The print system's reason for the last failure; empty when it gave none.
std::string LastError() {
  const char* text = cupsLastErrorString();
  return text ? text : "";
}

bool Answered() { return cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE; }

std::string PrinterUri(const std::string& printer) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", QueueOf(printer).c_str());
  return uri;
}

ipp_t* NewRequest(ipp_op_t operation, const std::string& printer) {
  ipp_t* request = ippNewRequest(operation);
  if (!printer.empty()) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(printer).c_str());
  }
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

void Want(ipp_t* request, std::initializer_list<const char*> attributes) {
  const std::vector<const char*> names(attributes);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(names.size()), nullptr, names.data());
}

// The "Default" line of an lpoptions file, as lpoptions -d writes it.
std::string LpoptionsDefault(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("Default ", 0) != 0 && line.rfind("default ", 0) != 0) continue;
    const size_t start = line.find_first_not_of(' ', 8);
    if (start == std::string::npos) continue;
    return line.substr(start, line.find_first_of(" \t", start) - start);
  }
  return "";
}

}  // namespace

std::string QueueOf(const std::string& printer) { return printer.substr(0, printer.find('/')); }

PrintServer::PrintServer() {
  http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kTimeoutMs,
                       nullptr);
  if (!http_) Fail(PrintError::Kind::kCannotConnect, cupsServer());
  // Without a callback, a read or write that waits longer fails.
  httpSetTimeout(http_, kTimeoutMs / 1000.0, nullptr, nullptr);
  try {
    ipp_t* request = NewRequest(IPP_OP_CUPS_GET_DEFAULT, "");
    Want(request, {"printer-name"});
    ipp_t* response = Ask(request, false);
    if (const char* name =
            ippGetString(ippFindAttribute(response, "printer-name", IPP_TAG_NAME), 0, nullptr)) {
      default_ = name;
    }
    ippDelete(response);
  } catch (...) {
    httpClose(http_);
    throw;
  }
}

PrintServer::~PrintServer() { httpClose(http_); }

ipp_t* PrintServer::Ask(ipp_t* request, bool job_sent, const std::string& document) {
  // cupsDoRequest waits minutes for a server that took the request but
  // never answers, whatever the connection's timeout; the first byte of the
  // answer is awaited here instead.
  http_status_t sent = cupsSendRequest(http_, request, "/", ippLength(request) + document.size());
  ippDelete(request);
  if (!document.empty() && sent == HTTP_STATUS_CONTINUE)
    sent = cupsWriteRequestData(http_, document.data(), document.size());
  if (sent != HTTP_STATUS_CONTINUE && sent != HTTP_STATUS_OK) {
    Fail(PrintError::Kind::kNoAnswer, cupsServer(), LastError(), job_sent);
  }
  if (!httpWait(http_, kTimeoutMs)) Fail(PrintError::Kind::kTimedOut, cupsServer(), {}, job_sent);
  ipp_t* response = cupsGetResponse(http_, "/");
  // Whatever is left of the answer, so that the next request starts clean.
  httpFlush(http_);
  if (!response) Fail(PrintError::Kind::kNoAnswer, cupsServer(), LastError(), job_sent);
  return response;
}

std::vector<std::string> PrintServer::PrinterNames() {
  ipp_t* request = NewRequest(IPP_OP_CUPS_GET_PRINTERS, "");
  Want(request, {"printer-name"});
  ipp_t* response = Ask(request, false);
  std::vector<std::string> names;
  for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
       a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME)) {
    if (const char* name = ippGetString(a, 0, nullptr)) names.push_back(name);
  }
  ippDelete(response);
  return names;
}

std::string PrintServer::DefaultPrinter() {
  // The user's choice comes first, as every CUPS program takes it.
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    const char* value = std::getenv(variable);
    // PRINTER=lp is what many shells set without meaning a queue.
    if (value && *value && !(std::string(variable) == "PRINTER" && std::string(value) == "lp"))
      return value;
  }
  if (const char* home = std::getenv("HOME")) {
    if (std::string user = LpoptionsDefault(std::string(home) + "/.cups/lpoptions"); !user.empty())
      return user;
  }
  const char* root = std::getenv("CUPS_SERVERROOT");
  if (std::string system = LpoptionsDefault(std::string(root ? root : "/etc/cups") + "/lpoptions");
      !system.empty()) {
    return system;
  }
  return default_;
}

void PrintServer::CheckQueue(const std::string& printer) {
  ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, printer);
  Want(request, {"printer-state", "printer-is-accepting-jobs"});
  ipp_t* response = Ask(request, false);
  const bool ok = Answered();
  ipp_attribute_t* state = ok ? ippFindAttribute(response, "printer-state", IPP_TAG_ENUM) : nullptr;
  ipp_attribute_t* accepting =
      ok ? ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN) : nullptr;
  const bool stopped = state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
  const bool rejecting = accepting && !ippGetBoolean(accepting, 0);
  ippDelete(response);
  if (!ok) Fail(PrintError::Kind::kPrinterUnavailable, printer, LastError());
  if (rejecting) Fail(PrintError::Kind::kPrinterRejecting, printer);
  if (stopped) Fail(PrintError::Kind::kPrinterStopped, printer);
}

int PrintServer::Submit(const std::string& printer, const std::string& job_name,
                        const std::string& pdf, int copies, const PrintOptions& options) {
  ipp_t* request = NewRequest(IPP_OP_PRINT_JOB, printer);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, job_name.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  cups_option_t* encoded = nullptr;
  int count = 0;
  for (const auto& [name, value] : options)
    count = cupsAddOption(name.c_str(), value.c_str(), count, &encoded);
  if (copies > 1) count = cupsAddOption("copies", std::to_string(copies).c_str(), count, &encoded);
  // Options the server knows as operation attributes and those of the job.
  cupsEncodeOptions2(request, count, encoded, IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, count, encoded, IPP_TAG_JOB);
  cupsFreeOptions(count, encoded);

  ipp_t* response = Ask(request, true, pdf);
  const bool accepted = Answered();
  const int id = ippGetInteger(ippFindAttribute(response, "job-id", IPP_TAG_INTEGER), 0);
  ippDelete(response);
  if (!accepted || id <= 0) Fail(PrintError::Kind::kJobRefused, printer);
  return id;
}

void PrintServer::CheckJob(const std::string& printer, int job_id) {
  ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, printer);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job_id);
  Want(request, {"job-state"});
  ipp_t* response = Ask(request, true);
  // A job the server no longer knows was done and forgotten.
  const int state =
      Answered() ? ippGetInteger(ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0) : 0;
  ippDelete(response);
  if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED) {
    Fail(PrintError::Kind::kJobCancelled, printer);
  }
}

}  // namespace platform
