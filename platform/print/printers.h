#pragma once

#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "report/units.h"

// Printers and what they can do, as a person choosing one sees them.
namespace platform {

// A paper by its size, as a print dialog offers it.
struct PaperSize {
  report::Tenths width;
  report::Tenths length;
  friend bool operator==(const PaperSize&, const PaperSize&) = default;
};

// Two paper sizes closer than this are the same paper, as the print system
// matches them.
inline constexpr report::Tenths kSamePaper = report::Tenths(5);

inline bool SamePaperSize(const PaperSize& a, const PaperSize& b) {
  return std::abs((a.width - b.width).value()) <= kSamePaper.value() &&
         std::abs((a.length - b.length).value()) <= kSamePaper.value();
}

enum class PrinterState { kIdle, kPrinting, kStopped };

// A destination as a person choosing a printer sees it.
struct PrinterEntry {
  std::string name;         // as libcups names it: "queue", "queue/instance", a network printer
  std::string description;  // the server's description of it; may be empty
  std::string location;     // may be empty
  PrinterState state = PrinterState::kIdle;
  bool accepting = true;
  bool is_default = false;
  bool on_network = false;  // a driverless printer found on the network, no queue of the server
  friend bool operator==(const PrinterEntry&, const PrinterEntry&) = default;
};

// One print option with the values the destination offers for it.
struct OptionChoice {
  std::string name;  // as the print system names it: "media-source"
  struct Value {
    std::string value;  // as sent with the job
    std::string label;  // as the print system words it for people
  };
  std::vector<Value> values;  // in the destination's order
  std::string default_value;  // the destination's own default; empty when it names none
};

// A paper the destination takes.
struct PaperChoice {
  PaperSize size;
  std::string label;  // its common name ("A4", "Letter"); empty for a size of its own
};

// What a destination can do, from the information the print server gives.
struct PrinterCapabilities {
  std::vector<PaperChoice> papers;  // one entry per size, in the destination's order
  std::optional<PaperSize> default_paper;
  bool two_sided = false;
  std::string sides_default;  // "one-sided", "two-sided-long-edge", ...; empty when not said
  bool color = false;
  std::string color_default;  // "color", "monochrome", ...; empty when not said
  // Paper source, paper type, print quality, output tray: those for which
  // the destination offers a choice.
  std::vector<OptionChoice> choices;
};

// Set once to stop a search; read by libcups on the searching thread.
class StopFlag {
 public:
  void Stop() { std::atomic_ref<int>(value_).store(1); }
  bool stopped() const { return std::atomic_ref<const int>(value_).load() != 0; }
  // For libcups, which polls it.
  int* get() { return &value_; }

 private:
  alignas(std::atomic_ref<int>::required_alignment) int value_ = 0;
};

}  // namespace platform
