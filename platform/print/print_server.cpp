#include "platform/print/print_server.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/ascii.h"
#include "platform/pdf/pdf.h"
#include "platform/print/cups_library.h"
#include "platform/print/paper_fit.h"
#include "platform/print/step_clock.h"

// Who bounds which wait:
// - The program: the connection (httpConnect2's timeout), and each step
//   of a conversation with the server (a request and its answer, or the
//   job's document), by the step clock (platform/print/step_clock.h):
//   a step that lasts kPrintServerTimeoutSeconds is ended and fails as
//   timed out. So a server that took the connection but never answers is
//   found by the probe, before any print dialog or report pass.
// - libcups: looking for driverless printers on the network (a fraction of
//   a second for the list, a second for one name), and setting up the
//   temporary queue of a driverless printer, over its own connection to the
//   same server, which it waits for at most 30 seconds.
namespace platform {
namespace {

constexpr int kTimeoutMs = kPrintServerTimeoutSeconds * 1000;

struct DestFree {
  void operator()(cups_dest_t* dest) const { Cups().cupsFreeDests(1, dest); }
};
// One destination of its own, as cupsGetNamedDest and cupsCopyDest make it.
using Dest = std::unique_ptr<cups_dest_t, DestFree>;

struct InfoFree {
  void operator()(cups_dinfo_t* info) const { Cups().cupsFreeDestInfo(info); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, InfoFree>;

struct IppFree {
  void operator()(ipp_t* ipp) const { Cups().ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;

// libcups's list of destinations on the connection.
class DestList {
 public:
  explicit DestList(http_t* http) : count_(Cups().cupsGetDests2(http, &dests_)) {}
  ~DestList() { Cups().cupsFreeDests(count_, dests_); }
  DestList(const DestList&) = delete;
  DestList& operator=(const DestList&) = delete;
  std::span<cups_dest_t> all() const { return {dests_, static_cast<size_t>(count_)}; }
  // The one libcups took for the default (lpoptions, LPDEST, PRINTER, the
  // server's), or null.
  cups_dest_t* default_dest() const { return Cups().cupsGetDest(nullptr, nullptr, count_, dests_); }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_;
};

class Options {
 public:
  Options() = default;
  ~Options() { Cups().cupsFreeOptions(count_, options_); }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  void Add(const std::string& name, const std::string& value) {
    count_ = Cups().cupsAddOption(name.c_str(), value.c_str(), count_, &options_);
  }
  bool Has(const char* name) const { return Cups().cupsGetOption(name, count_, options_); }
  int count() const { return count_; }
  cups_option_t* get() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// The program runs unattended: a server that wants a password gets none,
// and the request fails instead of waiting for someone to type it.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

int GiveUp(http_t*, void* waits) {
  static_cast<PrintServer::Waits*>(waits)->timed_out = true;
  return 0;
}

bool Answered() { return Cups().cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE; }

// The print system's reason for the last failure; empty when it gave none.
std::string LastError() {
  const char* text = Cups().cupsLastErrorString();
  return text ? text : "";
}

// The failure of the last request on the connection: no answer in time,
// authentication the program cannot give, the server gone, or `otherwise`
// about `printer`.
PrintError RequestFailure(const PrintServer::Waits& waits, PrintError::Kind otherwise,
                          const std::string& printer, bool job_sent) {
  if (waits.timed_out)
    return PrintError(PrintError::Kind::kTimedOut, Cups().cupsServer(), {}, job_sent);
  switch (Cups().cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      return PrintError(PrintError::Kind::kAuthenticationRequired, printer, LastError(), job_sent);
    case IPP_STATUS_ERROR_INTERNAL:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
      return PrintError(PrintError::Kind::kNoAnswer, Cups().cupsServer(), LastError(), job_sent);
    default:
      return PrintError(otherwise, printer, LastError(), job_sent);
  }
}

std::string NameOf(const cups_dest_t& dest) {
  return dest.instance ? std::string(dest.name) + "/" + dest.instance : dest.name;
}

bool OptionIs(const cups_dest_t& dest, const char* name, std::string_view value) {
  const char* option = Cups().cupsGetOption(name, dest.num_options, dest.options);
  return option && value == option;
}

Dest Copy(cups_dest_t& dest) {
  cups_dest_t* copy = nullptr;
  Cups().cupsCopyDest(&dest, 0, &copy);
  return Dest(copy);
}

// The destination `printer` ("queue" or "queue/instance") stands for, with
// its saved options; the default one when it is empty.
Dest FindDestination(http_t* http, const PrintServer::Waits& waits, const std::string& printer) {
  if (printer.empty()) {
    if (Dest dest{Cups().cupsGetNamedDest(http, nullptr, nullptr)}) return dest;
    if (waits.timed_out || Cups().cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
      throw RequestFailure(waits, PrintError::Kind::kNoAnswer, Cups().cupsServer(), false);
    // A driverless printer set as the default is no queue of the server:
    // libcups finds it in the whole list.
    DestList list(http);
    if (waits.timed_out) throw RequestFailure(waits, PrintError::Kind::kNoAnswer, {}, false);
    if (list.all().empty()) throw PrintError(PrintError::Kind::kNoPrinters, {});
    if (cups_dest_t* dest = list.default_dest()) return Copy(*dest);
    // A default named by LPDEST or PRINTER that is not there fails the
    // print; it must not go to another printer.
    if (const char* named = Cups().cupsGetDefault2(http)) {
      for (cups_dest_t& dest : list.all())
        if (NameOf(dest) == named) return Copy(dest);
      throw PrintError(PrintError::Kind::kPrinterMissing, named);
    }
    if (waits.timed_out) throw RequestFailure(waits, PrintError::Kind::kNoAnswer, {}, false);
    // Printers but no default: the first one.
    return Copy(list.all().front());
  }
  const size_t slash = printer.find('/');
  const std::string queue = printer.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : printer.substr(slash + 1);
  Dest dest{
      Cups().cupsGetNamedDest(http, queue.c_str(), instance.empty() ? nullptr : instance.c_str())};
  if (dest) return dest;
  if (!waits.timed_out && Cups().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
    throw PrintError(PrintError::Kind::kPrinterMissing, printer);
  throw RequestFailure(waits, PrintError::Kind::kPrinterUnavailable, printer, false);
}

// libcups measures paper in hundredths of a millimetre.
int Hundredths(report::Tenths length) { return static_cast<int>(std::lround(length.value() * 10)); }
report::Tenths FromHundredths(int hundredths) { return report::Tenths(hundredths / 10.0); }

Paper PaperOf(const cups_size_t& size) {
  return {FromHundredths(size.width), FromHundredths(size.length), FromHundredths(size.left),
          FromHundredths(size.right), FromHundredths(size.top),    FromHundredths(size.bottom)};
}

// The paper a `media` or `PageSize` option names, in any of the print
// system's spellings ("iso_a4_210x297mm", "A4", "na-letter"); null for a
// name it does not know.
const pwg_media_t* MediaNamed(const char* name) {
  if (const pwg_media_t* media = Cups().pwgMediaForPWG(name)) return media;
  if (const pwg_media_t* media = Cups().pwgMediaForPPD(name)) return media;
  return Cups().pwgMediaForLegacy(name);
}

// The paper that options name, by `media` or else `PageSize`; null when
// they name none.
const char* PaperOption(int count, cups_option_t* options) {
  if (const char* media = Cups().cupsGetOption("media", count, options)) return media;
  return Cups().cupsGetOption("PageSize", count, options);
}

bool IsPaperOption(const char* name) {
  return std::string_view(name) == "media" || std::string_view(name) == "PageSize";
}

// The paper of a job.
struct JobPaper {
  // The name the job asks for it by; empty when an option names it
  // already, or when the printer's default paper is left to decide.
  std::string media;
  // As the destination declares it: its exact size and the margins it
  // cannot print on; none when the destination does not say.
  std::optional<cups_size_t> declared;
};

// The standard paper within a millimetre of a size that a driver measured
// in units of its own (CUPS-PDF's A5 is 421 points, 148.52 mm, and the
// print server names it by that size alone); null when there is none.
const pwg_media_t* StandardNear(int width, int length) {
  constexpr int kMm = 100;
  for (const int w : {width / kMm * kMm, (width + kMm - 1) / kMm * kMm}) {
    for (const int l : {length / kMm * kMm, (length + kMm - 1) / kMm * kMm}) {
      const pwg_media_t* media = Cups().pwgMediaForSize(w, l);
      if (media && media->pwg && !std::string_view(media->pwg).starts_with("custom_") &&
          std::abs(media->width - width) <= kMm && std::abs(media->length - length) <= kMm) {
        return media;
      }
    }
  }
  return nullptr;
}

// The size a person knows the paper by: the standard one it stands for,
// else its own.
PaperSize NominalSize(const cups_size_t& declared) {
  if (const pwg_media_t* standard = StandardNear(declared.width, declared.length))
    return {FromHundredths(standard->width), FromHundredths(standard->length)};
  return {FromHundredths(declared.width), FromHundredths(declared.length)};
}

// Whether a paper the destination declares is one of that size, measured
// or nominal.
bool SameSize(const cups_size_t& declared, const PaperSize& size) {
  return SamePaperSize({FromHundredths(declared.width), FromHundredths(declared.length)}, size) ||
         SamePaperSize(NominalSize(declared), size);
}

// The destination's paper list, as its information holds it: no request.
std::vector<cups_size_t> PaperList(http_t* http, cups_dest_t& dest, cups_dinfo_t* info) {
  std::vector<cups_size_t> papers;
  const int count = Cups().cupsGetDestMediaCount(http, &dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < count; ++i) {
    cups_size_t entry{};
    if (Cups().cupsGetDestMediaByIndex(http, &dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &entry))
      papers.push_back(entry);
  }
  return papers;
}

// The destination's own entries for the paper of that size, with the
// largest margin of any of them on each side: a job that names the paper
// without asking for borderless printing gets at least that area. Read from
// the destination's paper list itself: for a size the list lacks to the
// hundredth, libcups 2.4.10 makes up an entry of its own, with margins that
// the printer never declared.
std::optional<cups_size_t> DeclaredPaper(http_t* http, cups_dest_t& dest, cups_dinfo_t* info,
                                         const PaperSize& size) {
  std::optional<cups_size_t> found;
  for (const cups_size_t& entry : PaperList(http, dest, info)) {
    if (!SameSize(entry, size)) continue;
    if (!found) {
      found = entry;
      continue;
    }
    found->left = std::max(found->left, entry.left);
    found->right = std::max(found->right, entry.right);
    found->top = std::max(found->top, entry.top);
    found->bottom = std::max(found->bottom, entry.bottom);
  }
  return found;
}

// The paper: the one an option of the job names, else the one chosen in the
// print dialog, else the one the destination's saved options name, else
// the pages' own. A chosen size and the pages' own are asked for by name,
// so that the queue's default paper does not decide; but a printer whose
// paper list lacks the pages' own keeps its default paper, as it did
// before jobs asked for one. No request: the destination's information
// holds its paper list.
JobPaper ChoosePaper(http_t* http, cups_dest_t& dest, cups_dinfo_t* info, const Options& options,
                     const std::optional<PaperSize>& chosen, const PaperSize& own) {
  const char* named = PaperOption(options.count(), options.get());
  if (!named && !chosen) named = PaperOption(dest.num_options, dest.options);
  std::optional<PaperSize> size;
  if (named) {
    if (const pwg_media_t* media = MediaNamed(named))
      size = {FromHundredths(media->width), FromHundredths(media->length)};
  } else {
    size = chosen.value_or(own);
  }
  JobPaper paper;
  if (size) paper.declared = DeclaredPaper(http, dest, info, *size);
  if (!paper.declared && !named && !chosen &&
      Cups().cupsGetDestMediaCount(http, &dest, info, CUPS_MEDIA_FLAGS_DEFAULT) > 0) {
    cups_size_t declared{};
    if (Cups().cupsGetDestMediaDefault(http, &dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &declared))
      paper.declared = declared;
    return paper;
  }
  if (!named) {
    if (const pwg_media_t* media =
            Cups().pwgMediaForSize(Hundredths(size->width), Hundredths(size->length)))
      paper.media = media->pwg;
  }
  return paper;
}

PrinterState StateOf(int ipp_state) {
  switch (ipp_state) {
    case IPP_PSTATE_PROCESSING:
      return PrinterState::kPrinting;
    case IPP_PSTATE_STOPPED:
      return PrinterState::kStopped;
    default:
      return PrinterState::kIdle;
  }
}

// The queues of a CUPS-Get-Printers answer, one per group of attributes.
std::vector<PrinterEntry> QueuesIn(ipp_t* response) {
  std::vector<PrinterEntry> queues;
  PrinterEntry entry;
  const auto close = [&] {
    if (!entry.name.empty()) queues.push_back(std::move(entry));
    entry = {};
  };
  for (ipp_attribute_t* attribute = Cups().ippFirstAttribute(response); attribute;
       attribute = Cups().ippNextAttribute(response)) {
    const char* name = Cups().ippGetName(attribute);
    if (!name || Cups().ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
      close();
      continue;
    }
    const std::string_view attribute_name = name;
    const char* text = Cups().ippGetString(attribute, 0, nullptr);
    if (attribute_name == "printer-name" && text) entry.name = text;
    if (attribute_name == "printer-info" && text) entry.description = text;
    if (attribute_name == "printer-location" && text) entry.location = text;
    if (attribute_name == "printer-state")
      entry.state = StateOf(Cups().ippGetInteger(attribute, 0));
    if (attribute_name == "printer-is-accepting-jobs")
      entry.accepting = Cups().ippGetBoolean(attribute, 0) != 0;
  }
  close();
  return queues;
}

std::string ValueText(ipp_attribute_t* attribute, int index) {
  if (Cups().ippGetValueTag(attribute) == IPP_TAG_ENUM ||
      Cups().ippGetValueTag(attribute) == IPP_TAG_INTEGER) {
    return std::to_string(Cups().ippGetInteger(attribute, index));
  }
  const char* text = Cups().ippGetString(attribute, index, nullptr);
  return text ? text : "";
}

// The words for people of a value of print quality, which the print
// system gives as a number.
std::string QualityLabel(const std::string& value) {
  if (value == "3") return "Rascunho";
  if (value == "4") return "Normal";
  if (value == "5") return "Alta";
  return value;
}

// The destination's default for `option`; empty when it names none.
std::string DefaultOf(http_t* http, cups_dest_t& dest, cups_dinfo_t* info, const char* option) {
  ipp_attribute_t* preset = Cups().cupsFindDestDefault(http, &dest, info, option);
  return preset ? ValueText(preset, 0) : std::string();
}

// The choice the destination offers for `option`; none when it offers
// fewer than two values.
std::optional<OptionChoice> ChoiceOf(http_t* http, cups_dest_t& dest, cups_dinfo_t* info,
                                     const char* option) {
  ipp_attribute_t* supported = Cups().cupsFindDestSupported(http, &dest, info, option);
  if (!supported || Cups().ippGetCount(supported) < 2) return std::nullopt;
  OptionChoice choice{.name = option, .values = {}, .default_value = {}};
  for (int i = 0; i < Cups().ippGetCount(supported); ++i) {
    std::string value = ValueText(supported, i);
    if (value.empty()) continue;
    std::string label;
    if (std::string_view(option) == "print-quality") {
      label = QualityLabel(value);
    } else {
      const char* localized =
          Cups().cupsLocalizeDestValue(http, &dest, info, option, value.c_str());
      label = localized ? localized : value;
    }
    choice.values.push_back({std::move(value), std::move(label)});
  }
  if (choice.values.size() < 2) return std::nullopt;
  choice.default_value = DefaultOf(http, dest, info, option);
  return choice;
}

PrinterEntry EntryOf(const cups_dest_t& dest) {
  const auto option = [&dest](const char* name) -> std::string_view {
    const char* value = Cups().cupsGetOption(name, dest.num_options, dest.options);
    return value ? value : "";
  };
  const auto number = [&option](const char* name) {
    const std::string_view text = option(name);
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  };
  return {.name = NameOf(dest),
          .description = std::string(option("printer-info")),
          .location = std::string(option("printer-location")),
          .state = StateOf(number("printer-state")),
          .accepting = option("printer-is-accepting-jobs") != "false",
          .is_default = dest.is_default != 0,
          // A printer found on the network has no queue on the server yet.
          .on_network = (number("printer-type") & CUPS_PRINTER_DISCOVERED) != 0 ||
                        option("printer-uri-supported").empty()};
}

PrinterCapabilities CapabilitiesOf(http_t* http, cups_dest_t& dest, cups_dinfo_t* info) {
  PrinterCapabilities capabilities;
  const std::vector<cups_size_t> papers = PaperList(http, dest, info);
  for (const cups_size_t& entry : papers) {
    const PaperSize size = NominalSize(entry);
    // Bordered and borderless entries of one size are one paper here.
    if (std::ranges::any_of(capabilities.papers, [&](const PaperChoice& listed) {
          return SameSize(entry, listed.size);
        })) {
      continue;
    }
    // The paper's common name ("A4", "Letter"): the print system's words
    // for a paper list a bordered and a borderless entry apart, in English.
    const pwg_media_t* standard = StandardNear(entry.width, entry.length);
    capabilities.papers.push_back({size, standard && standard->ppd ? standard->ppd : ""});
  }
  cups_size_t preset{};
  if (!papers.empty() &&
      Cups().cupsGetDestMediaDefault(http, &dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &preset))
    capabilities.default_paper =
        PaperSize{FromHundredths(preset.width), FromHundredths(preset.length)};
  capabilities.two_sided =
      Cups().cupsCheckDestSupported(http, &dest, info, "sides", "two-sided-long-edge") != 0;
  capabilities.sides_default = DefaultOf(http, dest, info, "sides");
  capabilities.color =
      Cups().cupsCheckDestSupported(http, &dest, info, "print-color-mode", "color") != 0;
  capabilities.color_default = DefaultOf(http, dest, info, "print-color-mode");
  for (const char* option : {"media-source", "media-type", "print-quality", "output-bin"})
    if (auto choice = ChoiceOf(http, dest, info, option)) capabilities.choices.push_back(*choice);
  return capabilities;
}

}  // namespace

struct PrintServer::Destination {
  std::string printer;  // as the job names it
  std::string name;     // for messages: the job's printer, or the default's name
  Dest dest;
  DestInfo info;
  std::exception_ptr failure;  // of a look-up ahead, for the print to throw
};

PrintServer::PrintServer() {
  Cups().cupsSetPasswordCB2(NoPassword, nullptr);
  http_ = Cups().httpConnect2(Cups().cupsServer(), Cups().ippPort(), nullptr, AF_UNSPEC,
                              Cups().cupsEncryption(), 1, kTimeoutMs, nullptr);
  if (!http_) throw PrintError(PrintError::Kind::kCannotConnect, Cups().cupsServer());
  // No time limit of libcups's own: with one, libcups polls the socket
  // before each of the thousands of small reads an answer takes (15 ms of
  // a 30 ms print). The step clock bounds each step instead; GiveUp stays
  // for libcups's own longest wait (a minute for an answer).
  Cups().httpSetTimeout(http_, 0.0, GiveUp, &waits_);
  clock_ = std::make_unique<StepClock>([http = http_] { return Cups().httpGetFd(http); },
                                       std::chrono::seconds(kPrintServerTimeoutSeconds),
                                       waits_.timed_out);
  clock_->Start();
  // The probe: any answer at all, even a refusal, shows the server alive.
  // It asks for the server's own queues, as a print dialog lists them,
  // which libcups gives without looking for printers on the network
  // (cupsGetDests2 looks, for up to a quarter of a second where avahi runs).
  Ipp request(Cups().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS));
  static const char* const kWanted[] = {"printer-name", "printer-info", "printer-location",
                                        "printer-state", "printer-is-accepting-jobs"};
  Cups().ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       std::size(kWanted), nullptr, kWanted);
  const http_status_t sent =
      Cups().cupsSendRequest(http_, request.get(), "/", Cups().ippLength(request.get()));
  std::optional<PrintError> failure;
  if (sent != HTTP_STATUS_CONTINUE && sent != HTTP_STATUS_OK) {
    failure.emplace(PrintError::Kind::kNoAnswer, Cups().cupsServer(), LastError());
  } else if (!Cups().httpWait(http_, kTimeoutMs) || waits_.timed_out) {
    failure.emplace(PrintError::Kind::kTimedOut, Cups().cupsServer());
  } else {
    Ipp response(Cups().cupsGetResponse(http_, "/"));
    queues_ = QueuesIn(response.get());
    // Whatever is left of the answer, so that the next request starts clean.
    Cups().httpFlush(http_);
  }
  clock_->Stop();
  // The clock ended the answer halfway.
  if (!failure && waits_.timed_out)
    failure.emplace(PrintError::Kind::kTimedOut, Cups().cupsServer());
  if (failure) {
    clock_.reset();
    Cups().httpClose(http_);
    throw *failure;
  }
}

PrintServer::~PrintServer() {
  clock_.reset();
  Cups().httpClose(http_);
}

PrintServer::Operation::Operation(PrintServer& server) : clock_(*server.clock_) {
  server.waits_.timed_out = false;
  clock_.Start();
}

PrintServer::Operation::~Operation() { clock_.Stop(); }

std::string PrintServer::QueueNamed(std::string_view name) const {
  for (const PrinterEntry& queue : queues_)
    if (encoding::EqualIgnoringAsciiCase(queue.name, name)) return queue.name;
  return {};
}

std::vector<PrinterEntry> PrintServer::Queues() const { return queues_; }

std::string PrintServer::DefaultPrinter() {
  const Operation operation(*this);
  return NameOf(*FindDestination(http_, waits_, {}));
}

PrinterCapabilities PrintServer::Capabilities(const std::string& printer) {
  const Operation operation(*this);
  const Dest dest = FindDestination(http_, waits_, printer);
  clock_->Start();
  const DestInfo info(Cups().cupsCopyDestInfo(http_, dest.get()));
  if (!info) throw RequestFailure(waits_, PrintError::Kind::kPrinterUnavailable, printer, false);
  return CapabilitiesOf(http_, *dest, info.get());
}

void PrintServer::FindPrinters(const std::function<void(const PrinterEntry&, bool removed)>& found,
                               StopFlag& stop) {
  Cups().cupsSetPasswordCB2(NoPassword, nullptr);
  const auto each = [](void* user, unsigned flags, cups_dest_t* dest) -> int {
    if (!(flags & CUPS_DEST_FLAGS_ERROR) && dest) {
      (*static_cast<const std::function<void(const PrinterEntry&, bool)>*>(user))(
          EntryOf(*dest), (flags & CUPS_DEST_FLAGS_REMOVED) != 0);
    }
    return 1;
  };
  // Until stopped: printers come and go while a person chooses.
  Cups().cupsEnumDests(CUPS_DEST_FLAGS_NONE, -1, stop.get(), 0, 0, each,
                       const_cast<std::function<void(const PrinterEntry&, bool)>*>(&found));
}

void PrintServer::Find(Destination& destination) {
  destination.dest = FindDestination(http_, waits_, destination.printer);
  const cups_dest_t& dest = *destination.dest;
  destination.name = destination.printer.empty() ? NameOf(dest) : destination.printer;
  if (OptionIs(dest, "printer-is-accepting-jobs", "false"))
    throw PrintError(PrintError::Kind::kPrinterRejecting, destination.name);
  if (OptionIs(dest, "printer-state", std::to_string(IPP_PSTATE_STOPPED)))
    throw PrintError(PrintError::Kind::kPrinterStopped, destination.name);
  // For a driverless printer, this is where CUPS makes its temporary queue.
  clock_->Start();
  destination.info.reset(Cups().cupsCopyDestInfo(http_, destination.dest.get()));
  if (!destination.info)
    throw RequestFailure(waits_, PrintError::Kind::kPrinterUnavailable, destination.name, false);
}

void PrintServer::LookUp(const std::string& printer) {
  Cups().cupsSetPasswordCB2(NoPassword, nullptr);
  auto destination = std::make_unique<Destination>();
  destination->printer = printer;
  try {
    const Operation operation(*this);
    Find(*destination);
  } catch (...) {
    // libcups's last error belongs to this thread: the failure is made
    // here, and thrown where the print would have found it.
    destination->failure = std::current_exception();
  }
  looked_up_ = std::move(destination);
}

void PrintServer::Print(const report::Document& document, const PrintJob& job) {
  // Again for each job: the print dialog's library, in the same process,
  // puts in a callback of its own that asks the user.
  Cups().cupsSetPasswordCB2(NoPassword, nullptr);
  const Operation operation(*this);
  std::unique_ptr<Destination> found = std::move(looked_up_);
  if (found && found->printer != job.printer) found.reset();
  if (!found) {
    found = std::make_unique<Destination>();
    found->printer = job.printer;
    Find(*found);
  } else if (found->failure) {
    std::rethrow_exception(found->failure);
  }
  const Dest& dest = found->dest;
  const DestInfo& info = found->info;
  const std::string& name = found->name;

  Options options;
  for (const auto& [option, value] : job.options) options.Add(option, value);
  if (job.copies > 1) options.Add("copies", std::to_string(job.copies));

  const JobPaper paper = ChoosePaper(http_, *dest, info.get(), options, job.paper,
                                     {document.page_width, document.page_height});
  if (!paper.media.empty()) options.Add("media", paper.media);
  // What the destination saved (an instance's options, from lpoptions)
  // where the job chose nothing, as lp sends it; no paper of its own over
  // the one the job asks for.
  for (const cups_option_t& saved : std::span(dest->options, dest->num_options))
    if (!options.Has(saved.name) && !(!paper.media.empty() && IsPaperOption(saved.name)))
      options.Add(saved.name, saved.value);

  // A sheet turned on its side is laid on the paper by the print system,
  // as it always was.
  std::optional<Placement> placement;
  if (paper.declared && !options.Has("landscape") && !options.Has("orientation-requested")) {
    const Paper declared = PaperOf(*paper.declared);
    const report::Box whole{report::Tenths(0), report::Tenths(0), document.page_width,
                            document.page_height};
    // A printer that prints the whole sheet needs no look at the ink.
    if (FitOnPaper(whole, document.page_width, document.page_height, declared)) {
      if (const std::optional<report::Box> ink = InkBox(document))
        placement = FitOnPaper(*ink, document.page_width, document.page_height, declared);
    }
  }
  const std::string pdf = PdfBytes(document, placement);

  clock_->Start();
  int id = 0;
  if (Cups().cupsCreateDestJob(http_, dest.get(), info.get(), &id, job.job_name.c_str(),
                               options.count(), options.get()) > IPP_STATUS_OK_EVENTS_COMPLETE ||
      id <= 0) {
    throw RequestFailure(waits_, PrintError::Kind::kJobRefused, name, false);
  }
  // The job exists from here on: one whose document did not arrive whole
  // is cancelled, so that nothing of it prints.
  const auto cancel_and_throw = [&](const PrintError& failure) {
    if (!waits_.timed_out) Cups().cupsCancelDestJob(http_, dest.get(), id);
    throw failure;
  };
  clock_->Start();
  http_status_t status = Cups().cupsStartDestDocument(
      http_, dest.get(), info.get(), id, job.job_name.c_str(), CUPS_FORMAT_PDF, 0, nullptr, 1);
  if (status == HTTP_STATUS_CONTINUE)
    status = Cups().cupsWriteRequestData(http_, pdf.data(), pdf.size());
  if (status != HTTP_STATUS_CONTINUE) {
    cancel_and_throw(RequestFailure(waits_, PrintError::Kind::kJobRefused, name, false));
  }
  if (Cups().cupsFinishDestDocument(http_, dest.get(), info.get()) >
      IPP_STATUS_OK_EVENTS_COMPLETE) {
    // Without an answer the document may have been taken and printed.
    if (waits_.timed_out) throw RequestFailure(waits_, PrintError::Kind::kJobRefused, name, true);
    cancel_and_throw(RequestFailure(waits_, PrintError::Kind::kJobRefused, name, false));
  }

  // The job's state, the one request lp does not make: Send-Document is
  // answered as a success for a job that the server has already ended (an
  // administrator, a policy, a printer's error policy acting at once), and
  // the run reports such a job as not printed rather than as printed.
  clock_->Start();
  // The job by its URI on the server, as CUPS's own clients name it:
  // cupsd reads the job's number from the URI's path and does not look at
  // its host, so "localhost" serves for a remote server as well.
  Ipp request(Cups().ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES));
  Cups().ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                      ("ipp://localhost/jobs/" + std::to_string(id)).c_str());
  Cups().ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
                      nullptr, Cups().cupsUser());
  Cups().ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      nullptr, "job-state");
  const Ipp response(Cups().cupsDoRequest(http_, request.release(), "/"));
  if (waits_.timed_out) throw RequestFailure(waits_, PrintError::Kind::kJobCancelled, name, true);
  // A job the server no longer knows was done and forgotten.
  const int state = Answered()
                        ? Cups().ippGetInteger(
                              Cups().ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM), 0)
                        : 0;
  if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED)
    throw PrintError(PrintError::Kind::kJobCancelled, name);
}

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
  return "print failure";
}

std::string Describe(PrintError::Kind kind, const std::string& name, const std::string& reason) {
  std::string text = KindName(kind);
  if (!name.empty()) text += ": \"" + name + "\"";
  if (!reason.empty()) text += " (" + reason + ")";
  return text;
}

}  // namespace

PrintError::PrintError(Kind kind, std::string name, std::string reason, bool job_sent)
    : std::runtime_error(Describe(kind, name, reason)),
      kind_(kind),
      name_(std::move(name)),
      reason_(std::move(reason)),
      job_sent_(job_sent) {}

void PrintDocument(PrintServer& server, const report::Document& document,
                   const PrintRequest& request) {
  PrintOptions options = request.options;
  if (request.landscape) options.emplace_back("landscape", "true");
  server.Print(document, {.printer = request.printer,
                          .job_name = document.title,
                          .copies = std::max(1, request.copies),
                          .options = std::move(options),
                          .paper = request.paper});
}

}  // namespace platform
