#pragma once

// Shorthands and element tables shared by the band layout files.

#include <vector>

#include "report/report.h"

namespace danfe::layout {

// Times New Roman, the report font, at the given size.
inline report::FontSpec Pt(double size) { return {.size = size}; }
inline report::FontSpec Bold(double size) { return {.size = size, .bold = true}; }
// The elements that name no font of their own use the report's: 10 points.
inline const report::FontSpec kReportFont = {};

// The bands' elements, each list in its band's drawing order.
std::vector<report::ElementDesign> ReceiptStubElements();
std::vector<report::ElementDesign> EmitterElements();
std::vector<report::ElementDesign> RecipientElements();
std::vector<report::ElementDesign> ItemHeadingElements();
std::vector<report::ElementDesign> ItemRowElements();
std::vector<report::ElementDesign> FooterElements();

}  // namespace danfe::layout
