#include "platform/print/paper_fit.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

using report::Tenths;

// How much of `length` fits into `room`: 1 and more when all of it does.
double Ratio(Tenths room, Tenths length) {
  return length > Tenths(0) ? room.value() / length.value() : 1;
}

// One direction of the fit: where the ink from `start`, `length` long,
// starts once scaled by `scale` in the printable stretch from `low` to
// `high`.
Tenths Place(Tenths start, Tenths length, double scale, Tenths low, Tenths high) {
  const Tenths scaled = length * scale;
  // The direction that set the scale: centred.
  if (scale < 1 && Ratio(high - low, length) <= scale) return low + (high - low - scaled) / 2;
  // Otherwise the least move that brings it inside.
  return std::clamp(start, low, high - scaled);
}

}  // namespace

std::optional<Placement> FitOnPaper(const report::Box& ink, Tenths page_width, Tenths page_height,
                                    const Paper& paper) {
  const bool own_paper = std::abs((paper.width - page_width).value()) < kSamePaper.value() &&
                         std::abs((paper.length - page_height).value()) < kSamePaper.value();
  const Tenths sheet_width = own_paper ? page_width : paper.width;
  const Tenths sheet_height = own_paper ? page_height : paper.length;
  // The printable area in the sheet's coordinates, from its top-left corner.
  const Tenths area_left = paper.left;
  const Tenths area_right = paper.width - paper.right;
  const Tenths area_top = sheet_height - paper.length + paper.top;
  const Tenths area_bottom = sheet_height - paper.bottom;
  if (area_right <= area_left || area_bottom <= area_top) return std::nullopt;
  if (own_paper && ink.left >= area_left && ink.right() <= area_right && ink.top >= area_top &&
      ink.bottom() <= area_bottom) {
    return std::nullopt;
  }
  const double scale = std::min(
      {1.0, Ratio(area_right - area_left, ink.width), Ratio(area_bottom - area_top, ink.height)});
  const Tenths left = Place(ink.left, ink.width, scale, area_left, area_right);
  const Tenths top = Place(ink.top, ink.height, scale, area_top, area_bottom);
  return Placement{.sheet_width = sheet_width,
                   .sheet_height = sheet_height,
                   .scale = scale,
                   .dx = left - ink.left * scale,
                   .dy = top - ink.top * scale};
}

}  // namespace platform
