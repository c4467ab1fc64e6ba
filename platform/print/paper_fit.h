#pragma once

#include <optional>

#include "platform/pdf/pdf.h"
#include "platform/print/printers.h"
#include "report/units.h"

namespace platform {

// A paper as a printer declares it: its size, and the margins along each
// edge that the printer cannot print on.
struct Paper {
  report::Tenths width;
  report::Tenths length;
  report::Tenths left;
  report::Tenths right;
  report::Tenths top;
  report::Tenths bottom;
};

// Where pages of page_width x page_height whose ink lies in `ink` go on
// `paper`, so that all of it lands where the printer prints. One decision for
// every page of a job:
// - none when the pages' sheet is the paper and the ink already lies inside
//   the printable area: the pages are sent as they are;
// - otherwise the ink is moved by the least distance that brings it inside;
// - only where it is wider or taller than the printable area, it is shrunk
//   by the largest factor that fits, and centred in that direction; it is
//   never enlarged.
// A paper whose margins leave nothing to print on is no answer: none.
// Pages on a paper of another size keep their top-left corner on the
// paper's; pages on their own paper lie on it from the bottom-left corner,
// as a printer lays a PDF page.
std::optional<Placement> FitOnPaper(const report::Box& ink, report::Tenths page_width,
                                    report::Tenths page_height, const Paper& paper);

}  // namespace platform
