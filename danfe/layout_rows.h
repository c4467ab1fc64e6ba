#pragma once

// Shorthands and element tables shared by the band layout files.

#include <type_traits>
#include <utility>
#include <vector>

#include "danfe/bindings.h"
#include "report/report.h"

namespace danfe::layout {

// The design types the band tables are written in.
using report::Align;
using report::Brush;
using report::DataTextDesign;
using report::ImageDesign;
using report::LabelDesign;
using report::MmBox;
using report::PenStyle;
using report::ShapeDesign;
using report::ShapeKind;

// Times New Roman, the report font, at the given size.
inline report::FontSpec Pt(double size) { return {.size = size}; }
inline report::FontSpec Bold(double size) { return {.size = size, .bold = true}; }
// The cell a long value may take, between its borders: its first line
// starts `caption_mm` in, beside the cell's caption.
inline report::Overflow Cell(report::Box cell, double caption_mm) {
  return {.box = cell, .first_line_indent = report::Mm(caption_mm)};
}
// The elements that name no font of their own use the report's: 10 points.
inline const report::FontSpec kReportFont = {};

// A label painted white under its text, where the DANFE's labels are
// otherwise transparent.
struct Opaque {
  explicit Opaque(LabelDesign d) : label(std::move(d)) {}
  LabelDesign label;
};

// One element of a band and, for an element the DANFE writes, where its text
// or picture comes from. An element without a source is static: it keeps
// its design's caption. Labels and data texts are transparent unless the
// row makes them Opaque.
struct Row {
  template <typename Design>
  Row(Design design, Source from = {}) : element(Transparent(std::move(design))), source(from) {}
  Row(Opaque design, Source from = {}) : element(std::move(design.label)), source(from) {}

  report::ElementDesign element;
  Source source;

 private:
  template <typename Design>
  static Design Transparent(Design d) {
    if constexpr (std::is_same_v<Design, LabelDesign> || std::is_same_v<Design, DataTextDesign>) {
      d.transparent = true;
    }
    return d;
  }
};

// The bands' rows, each list in its band's drawing order.
std::vector<Row> ReceiptStubRows();
std::vector<Row> EmitterRows();
std::vector<Row> RecipientRows();
std::vector<Row> ItemHeadingRows();
std::vector<Row> DetailRows();
std::vector<Row> FooterRows();

}  // namespace danfe::layout
