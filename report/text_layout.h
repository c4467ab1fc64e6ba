#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/font.h"
#include "report/units.h"

namespace report {

struct TextLine {
  std::string text;  // UTF-8
  Tenths width;      // as drawn
  // 1 draws the font's own advances; a word wider than its box on its own
  // is condensed to the box's width by a factor below 1.
  double horizontal_scale = 1;
  // Where the line's room begins, from the box's left edge: a first line
  // that shares its row with something else starts beside it.
  Tenths indent = {};
  friend bool operator==(const TextLine&, const TextLine&) = default;
};

enum class Wrap {
  kNone,      // auto-size: every piece is one line, however wide
  kWordWrap,  // words flow into lines no wider than the box
  kCut,       // one line per piece; the word that overflows the line's text and the
              // rest are dropped
};

// Breaks a caption into the lines a label shows. Line feeds are removed and
// every carriage return ends a piece; a final carriage return starts no
// empty line. A word runs up to and including the next space or hyphen; a
// word that would make its line wider than the box starts a new line. A word
// wider than the box by itself takes a line of its own without its trailing
// spaces and, if still wider, is condensed to the box's width: cutting it
// would print a different value. The spaces at which a line was broken are
// not part of it.
std::vector<TextLine> LayoutText(std::string_view caption, const FaceMetrics& face,
                                 Tenths box_width, Wrap wrap);

// Text is never condensed below half its width: narrower, it stops being
// legible on paper.
inline constexpr double kMinHorizontalScale = 0.5;
// What ends a text that cannot be shown whole.
inline constexpr std::string_view kEllipsis = "\u2026";

// The room a text is fitted into: lines of `width`, at most `lines` of them,
// the first one starting `first_line_indent` further right.
struct LineRoom {
  Tenths width;
  std::size_t lines = 1;
  Tenths first_line_indent = {};
};

// The lines of a caption in the room of a box: every character reaches the
// sheet, inside the box, whenever it can.
//  - A caption whose LayoutText lines are whole (no more lines than the box
//    holds, none wider, nothing cut) is laid out as LayoutText does, a lone
//    word condensed below the floor included.
//  - Otherwise it is condensed horizontally, as little as will do, and
//    word-wrapped into the lines the box holds (even when `wrap` cuts:
//    wrapping loses nothing); each line is condensed only as far as it
//    needs to fit the width, never below kMinHorizontalScale.
//  - Only when that still needs more lines than the box holds do the lines
//    end at the box, the last one with kEllipsis.
// With `wrap` kNone each piece stays one line: condensed to the width, or
// cut with kEllipsis at the floor.
// `cut`, when given, says whether the text was cut.
// A first line with an indent is narrower by it; the indent is carried in
// that line's `indent`.
std::vector<TextLine> FitText(std::string_view caption, const FaceMetrics& face, LineRoom room,
                              Wrap wrap, bool* cut = nullptr);

}  // namespace report
