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

void LayoutPiece(std::string_view piece, const FaceMetrics& face, double box, Wrap wrap,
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
    size_t end = piece.find_first_of(" -", i);
    end = end == std::string_view::npos ? piece.size() : end + 1;
    const std::string_view word = piece.substr(i, end - i);
    i = end;
    const double w = face.Width(word).value();
    if (width + w <= box + kSlack) {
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
std::vector<TextLine> LayoutCondensed(std::string_view caption, const FaceMetrics& face, double box,
                                      double scale, Wrap wrap) {
  std::vector<TextLine> lines;
  for (const TextLine& line : LayoutText(caption, face, Tenths(box / scale), wrap)) {
    lines.push_back(Condensed(line.text, NaturalWidth(line), box));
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
           double box) {
  if (lines.size() > max_lines) return false;
  size_t shown = 0;
  for (const TextLine& line : lines) {
    if (line.width.value() > box + kSlack) return false;
    shown += Printable(line.text);
  }
  return shown == Printable(caption);
}

// Whole, and none condensed below the floor.
bool Legible(std::string_view caption, const std::vector<TextLine>& lines, size_t max_lines,
             double box) {
  return Whole(caption, lines, max_lines, box) &&
         std::all_of(lines.begin(), lines.end(), [](const TextLine& line) {
           return line.horizontal_scale >= kMinHorizontalScale - kSlack;
         });
}

}  // namespace

std::vector<TextLine> FitText(std::string_view caption, const FaceMetrics& face, Tenths box_width,
                              std::size_t max_lines, Wrap wrap, bool* cut) {
  if (cut) *cut = false;
  std::vector<TextLine> lines = LayoutText(caption, face, box_width, wrap);
  const double box = box_width.value();
  // What prints whole keeps its lines, even a lone word condensed below the
  // floor: the sheets that print so today stay as they are.
  if (Whole(caption, lines, max_lines, box) || max_lines == 0 || box <= 0) return lines;
  if (wrap != Wrap::kNone) wrap = Wrap::kWordWrap;
  // The least condensing that fits: fewer lines never need more of it.
  std::vector<TextLine> best = LayoutCondensed(caption, face, box, kMinHorizontalScale, wrap);
  if (Legible(caption, best, max_lines, box)) {
    double low = kMinHorizontalScale;
    double high = 1;
    for (int step = 0; step < 12; ++step) {
      const double mid = (low + high) / 2;
      std::vector<TextLine> tried = LayoutCondensed(caption, face, box, mid, wrap);
      if (Legible(caption, tried, max_lines, box)) {
        low = mid;
        best = std::move(tried);
      } else {
        high = mid;
      }
    }
    return best;
  }
  // Too long for the box at the floor: what fits, and a visible end.
  if (cut) *cut = true;
  if (best.size() > max_lines) {
    best.resize(max_lines);
    best.back() = WithEllipsis(best.back().text + " ", face, box);
  }
  for (TextLine& line : best) {
    if (line.horizontal_scale < kMinHorizontalScale - kSlack)
      line = WithEllipsis(line.text, face, box);
  }
  return best;
}

std::vector<TextLine> LayoutText(std::string_view caption, const FaceMetrics& face,
                                 Tenths box_width, Wrap wrap) {
  std::vector<TextLine> lines;
  if (caption.find_first_of("\r\n") == std::string_view::npos) {
    if (!caption.empty()) LayoutPiece(caption, face, box_width.value(), wrap, lines);
    return lines;
  }
  std::string piece;
  for (size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '\n') continue;
    if (c == '\r') {
      LayoutPiece(piece, face, box_width.value(), wrap, lines);
      piece.clear();
      continue;
    }
    piece += c;
  }
  if (!piece.empty()) LayoutPiece(piece, face, box_width.value(), wrap, lines);
  return lines;
}

}  // namespace report
