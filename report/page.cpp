/*
 * Writes page items as one line of text each for tests and golden diffs, and tells devices how
 * pens are named and dashed. Dump visits an item with Dumper, whose overloads format coordinates
 * through FormatTenths and strings through Quote; Page::Dump joins its items' lines in drawing
 * order.
 */
#include "report/page.h"

#include <charconv>
#include <cstdio>
#include <span>
#include <string_view>

#include "encoding/cp1252.h"
#include "encoding/utf8.h"

namespace report {

namespace {

// The dump writes a character of Windows-1252 as the escaped byte it is in
// that code page ("\xc9" for "É"), as the dumps kept in the repository were
// written when the sheets' text was Windows-1252; any other character as
// "\u{...}" with its code point.
std::string Quote(std::string_view text) {
  std::string s = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = encoding::NextCodePoint(text, at);
    const int byte = encoding::Cp1252Byte(c);
    char buf[16];
    if (byte < 0) {
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      s += buf;
    } else if (byte == '"' || byte == '\\') {
      // A quote or backslash gets a backslash before it, so the quoted string ends only at its
      // closing quote.
      s += '\\';
      s += static_cast<char>(byte);
    } else if (byte < 0x20 || byte >= 0x7f) {
      // Controls and bytes from 0x7f up are hex-escaped, keeping the dump ASCII: Ç becomes \xc7, a
      // tab \x09.
      std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(byte));
      s += buf;
    } else {
      s += static_cast<char>(byte);
    }
  }
  return s + "\"";
}

std::string BoxText(const Box& b) {
  return FormatTenths(b.left) + " " + FormatTenths(b.top) + " " + FormatTenths(b.width) + " " +
         FormatTenths(b.height);
}

// Four decimals tell condensed runs apart at any width a sheet has.
std::string HorizontalScale(double scale) {
  // Unscaled runs add nothing; a scale of 6.8 / 7.78 prints as sx=0.8740.
  if (scale == 1) return {};
  char buf[32];
  // to_chars does not depend on the locale, so the decimal point is always a dot.
  const auto result = std::to_chars(buf, buf + sizeof buf, scale, std::chars_format::fixed, 4);
  return " sx=" + std::string(buf, result.ptr);
}

struct Dumper {
  std::string operator()(const FillRect& f) const {
    char buf[16];
    // Two hex digits per channel: white is #ffffff.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", f.color.r, f.color.g, f.color.b);
    return "fill " + BoxText(f.box) + " " + buf;
  }
  std::string operator()(const StrokeRect& r) const {
    return "rect " + BoxText(r.box) + " " + PenName(r.pen);
  }
  std::string operator()(const Line& l) const {
    return "line " + FormatTenths(l.x1) + " " + FormatTenths(l.y1) + " " + FormatTenths(l.x2) +
           " " + FormatTenths(l.y2) + " " + PenName(l.pen);
  }
  std::string operator()(const TextRun& t) const {
    return "text " + FormatTenths(t.x) + " " + FormatTenths(t.baseline) + " " + Quote(t.font.name) +
           " " + FormatTenths(Tenths(t.font.size)) + (t.font.bold ? " bold" : " regular") +
           " w=" + FormatTenths(t.width) + HorizontalScale(t.horizontal_scale) + " " +
           Quote(t.text);
  }
  std::string operator()(const ImageItem& i) const {
    return "image " + BoxText(i.dest) + " clip " + BoxText(i.clip) + " " + i.picture.Describe();
  }
};

}  // namespace

const char* PenName(PenStyle pen) {
  switch (pen) {
    case PenStyle::kSolid:
      return "solid";
    case PenStyle::kDash:
      return "dash";
    case PenStyle::kDot:
      return "dot";
    case PenStyle::kDashDot:
      return "dashdot";
    case PenStyle::kDashDotDot:
      return "dashdotdot";
  }
  // Reached only for a value outside the named pens.
  return "solid";
}

std::span<const Tenths> DashPattern(PenStyle pen) {
  static constexpr Tenths kDash(10);
  static constexpr Tenths kGap(3);
  static constexpr Tenths kDot(3);
  // Static arrays keep the returned spans valid after the call returns.
  static constexpr Tenths dash[] = {kDash, kGap};
  static constexpr Tenths dot[] = {kDot, kGap};
  static constexpr Tenths dash_dot[] = {kDash, kGap, kDot, kGap};
  static constexpr Tenths dash_dot_dot[] = {kDash, kGap, kDot, kGap, kDot, kGap};
  switch (pen) {
    case PenStyle::kSolid:
      return {};
    case PenStyle::kDash:
      return dash;
    case PenStyle::kDot:
      return dot;
    case PenStyle::kDashDot:
      return dash_dot;
    case PenStyle::kDashDotDot:
      return dash_dot_dot;
  }
  return {};
}

// std::visit calls the Dumper overload for whichever item type is held.
std::string Dump(const PageItem& item) { return std::visit(Dumper{}, item); }

std::string Page::Dump() const {
  std::string s;
  for (const PageItem& item : items_) {
    // Qualified, since the member Dump hides the free one inside Page.
    s += report::Dump(item);
    s += '\n';
  }
  return s;
}

std::string Picture::Describe() const {
  // A Picture is built holding at most one of the two, so the order of these tests does not change
  // the result.
  if (mono_)
    return "mono " + std::to_string(mono_->width()) + "x" + std::to_string(mono_->height());
  if (rgba_) return "rgba " + std::to_string(rgba_->width) + "x" + std::to_string(rgba_->height);
  return "none";
}

}  // namespace report
