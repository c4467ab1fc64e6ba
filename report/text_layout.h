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

}  // namespace report
