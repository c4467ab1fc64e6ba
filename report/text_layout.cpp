#include "report/text_layout.h"

#include <algorithm>
#include <utility>

#include "encoding/utf8.h"

namespace report {

namespace {

// Widths are sums of doubles; a line that fits exactly must not fail by a
// rounding error.
constexpr double kSlack = 1e-9;

void TrimBreakSpaces(TextLine& line, const FaceMetrics& face) {
  while (!line.text.empty() && line.text.back() == ' ') {
    line.width -= Tenths(face.latin1[' ']);
    line.text.pop_back();
  }
}

// The width of each line: the first may be narrower than the others.
struct Widths {
  double first;
  double rest;
  double operator()(size_t line) const { return line == 0 ? first : rest; }
  Widths Scaled(double scale) const { return {first / scale, rest / scale}; }
};

// Where the first of two characters is, from `from` on; npos when neither
// is. A plain loop: find_first_of searches its set for every character.
size_t FindEither(std::string_view text, char a, char b, size_t from = 0) {
  for (size_t at = from; at < text.size(); ++at)
    if (text[at] == a || text[at] == b) return at;
  return std::string_view::npos;
}

void LayoutPiece(std::string_view piece, const FaceMetrics& face, Widths widths, Wrap wrap,
                 std::vector<TextLine>& out) {
  if (wrap == Wrap::kNone) {
    out.push_back({std::string(piece), face.Width(piece)});
    return;
  }
  const size_t first_line = out.size();
  TextLine line;
  double width = 0;
  size_t i = 0;
  while (i < piece.size()) {
    size_t end = FindEither(piece, ' ', '-', i);
    end = end == std::string_view::npos ? piece.size() : end + 1;
    const std::string_view word = piece.substr(i, end - i);
    i = end;
    const double w = face.Width(word).value();
    if (width + w <= widths(out.size()) + kSlack) {
      line.text += word;
      width += w;
      continue;
    }
    if (wrap == Wrap::kCut && !line.text.empty()) break;
    if (!line.text.empty()) {
      line.width = Tenths(width);
      TrimBreakSpaces(line, face);
      out.push_back(std::move(line));
      line = {};
      width = 0;
    }
    // A word too wide for a narrow first line but not for the others leaves
    // the first line empty rather than squeeze into it.
    if (out.empty() && w > widths.first + kSlack && w <= widths.rest + kSlack &&
        wrap == Wrap::kWordWrap) {
      out.emplace_back();
    }
    const double box = widths(out.size());
    if (w <= box + kSlack) {
      line.text = word;
      width = w;
      continue;
    }
    // Wider than the box on its own: nothing can share its line. The spaces
    // after it may go, its other characters never do. A box without width has no
    // room to condense into and shows nothing.
    std::string_view body = word;
    while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
    if (body.empty() || box <= 0) continue;
    const double body_width = face.Width(body).value();
    if (body_width <= box + kSlack) {
      out.push_back({std::string(body), Tenths(body_width)});
    } else {
      out.push_back({std::string(body), Tenths(box), box / body_width});
    }
    if (wrap == Wrap::kCut) return;
  }
  // An empty piece is an empty line; a piece that ended with a word of its
  // own line adds none.
  if (line.text.empty() && out.size() > first_line) return;
  line.width = Tenths(width);
  out.push_back(std::move(line));
}

std::vector<TextLine> LayoutLines(std::string_view caption, const FaceMetrics& face, Widths widths,
                                  Wrap wrap) {
  std::vector<TextLine> lines;
  if (FindEither(caption, '\r', '\n') == std::string_view::npos) {
    if (!caption.empty()) LayoutPiece(caption, face, widths, wrap, lines);
    return lines;
  }
  std::string piece;
  for (size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '\n') continue;
    if (c == '\r') {
      LayoutPiece(piece, face, widths, wrap, lines);
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (!piece.empty()) LayoutPiece(piece, face, widths, wrap, lines);
  return lines;
}

// The line's width at the font's own advances.
double NaturalWidth(const TextLine& line) {
  return line.horizontal_scale > 0 ? line.width.value() / line.horizontal_scale : 0;
}

// The line condensed as far as the box needs; its scale may fall below the floor.
TextLine Condensed(std::string text, double natural, double box) {
  if (natural <= box + kSlack || natural <= 0) return {std::move(text), Tenths(natural)};
  return {std::move(text), Tenths(box), box / natural};
}

// The line as drawn, cut so that it and kEllipsis fit the box at the floor.
TextLine WithEllipsis(std::string_view text, const FaceMetrics& face, double box) {
  const double ellipsis = face.Width(kEllipsis).value();
  std::string cut;
  double width = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    width += face.Advance(encoding::NextCodePoint(text, at));
    if ((width + ellipsis) * kMinHorizontalScale > box + kSlack) break;
    cut.append(text, start, at - start);
  }
  while (!cut.empty() && cut.back() == ' ') cut.pop_back();
  cut += kEllipsis;
  return Condensed(cut, face.Width(cut).value(), box);
}

// The caption laid out as if the box were 1/scale as wide, each line then
// condensed into the real box.
std::vector<TextLine> LayoutCondensed(std::string_view caption, const FaceMetrics& face,
                                      Widths widths, double scale, Wrap wrap) {
  std::vector<TextLine> lines;
  for (const TextLine& line : LayoutLines(caption, face, widths.Scaled(scale), wrap)) {
    lines.push_back(Condensed(line.text, NaturalWidth(line), widths(lines.size())));
  }
  return lines;
}

// The characters that show: a cut line loses some.
size_t Printable(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size();) {
    const char32_t c = encoding::NextCodePoint(text, at);
    if (c != ' ' && c != '\r' && c != '\n') ++count;
  }
  return count;
}

// Inside the box, in no more lines than it holds, and nothing cut.
bool Whole(std::string_view caption, const std::vector<TextLine>& lines, size_t max_lines,
           Widths widths) {
  if (lines.size() > max_lines) return false;
  // Most captions are one line, laid out as they are.
  if (lines.size() == 1 && lines[0].text == caption)
    return lines[0].width.value() <= widths(0) + kSlack;
  size_t shown = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].width.value() > widths(i) + kSlack) return false;
    shown += Printable(lines[i].text);
  }
  return shown == Printable(caption);
}

// Whole, and none condensed below the floor.
bool Legible(std::string_view caption, const std::vector<TextLine>& lines, size_t max_lines,
             Widths widths) {
  return Whole(caption, lines, max_lines, widths) &&
         std::all_of(lines.begin(), lines.end(), [](const TextLine& line) {
           return line.horizontal_scale >= kMinHorizontalScale - kSlack;
         });
}

}  // namespace

std::vector<TextLine> FitText(std::string_view caption, const FaceMetrics& face, LineRoom room,
                              Wrap wrap, bool* cut) {
  if (cut) *cut = false;
  const size_t max_lines = room.lines;
  const Widths widths{(room.width - room.first_line_indent).value(), room.width.value()};
  std::vector<TextLine> best = LayoutLines(caption, face, widths, wrap);
  // What prints whole keeps its lines, even a lone word condensed below the
  // floor: the sheets that print so today stay as they are.
  if (!Whole(caption, best, max_lines, widths) && max_lines > 0 && widths.rest > 0) {
    if (wrap != Wrap::kNone) wrap = Wrap::kWordWrap;
    // The least condensing that fits: fewer lines never need more of it.
    best = LayoutCondensed(caption, face, widths, kMinHorizontalScale, wrap);
    if (Legible(caption, best, max_lines, widths)) {
      double low = kMinHorizontalScale;
      double high = 1;
      for (int step = 0; step < 12; ++step) {
        const double mid = (low + high) / 2;
        std::vector<TextLine> tried = LayoutCondensed(caption, face, widths, mid, wrap);
        if (Legible(caption, tried, max_lines, widths)) {
          low = mid;
          best = std::move(tried);
        } else {
          high = mid;
        }
      }
    } else {
      // Too long for the box at the floor: what fits, and a visible end.
      if (cut) *cut = true;
      if (best.size() > max_lines) {
        best.resize(max_lines);
        best.back() = WithEllipsis(best.back().text + " ", face, widths(max_lines - 1));
      }
      for (size_t i = 0; i < best.size(); ++i) {
        if (best[i].horizontal_scale < kMinHorizontalScale - kSlack)
          best[i] = WithEllipsis(best[i].text, face, widths(i));
      }
    }
  }
  if (!best.empty()) best.front().indent = room.first_line_indent;
  return best;
}

std::vector<TextLine> LayoutText(std::string_view caption, const FaceMetrics& face,
                                 Tenths box_width, Wrap wrap) {
  return LayoutLines(caption, face, {box_width.value(), box_width.value()}, wrap);
}

}  // namespace report
