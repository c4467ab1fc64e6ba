#include "platform/pdf/pdf_syntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <system_error>

#include "encoding/utf8.h"
#include "platform/pdf/pdf.h"

namespace platform::pdf {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr double kLargestReal = 3.403e38;

}  // namespace

void AppendRef(std::string& out, Ref ref) {
  AppendInt(out, ref.number);
  out += " 0 R";
}

void AppendInt(std::string& out, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

namespace {

constexpr long long kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                      100000, 1000000, 10000000, 100000000};

// Writes `value` rounded to `decimals` places by integer arithmetic and
// returns true, or returns false when that could round differently from
// the exact binary value. A sheet of a thousand items holds a hundred
// thousand numbers, and the exact path costs two to three times as much.
// Below 1e9 once scaled, the product's error stays under 2e-7, so only a
// fraction within 1e-6 of one half can round either way.
bool AppendNumberScaled(std::string& out, double value, int decimals) {
  if (decimals < 0 || decimals >= static_cast<int>(std::size(kPowersOfTen))) return false;
  const double scaled = value * static_cast<double>(kPowersOfTen[decimals]);
  const double magnitude = std::fabs(scaled);
  if (!(magnitude < 1e9)) return false;
  const auto whole = static_cast<std::uint32_t>(magnitude);
  const double fraction = magnitude - whole;
  if (std::fabs(fraction - 0.5) <= 1e-6) return false;
  const std::uint32_t rounded = whole + (fraction > 0.5 ? 1 : 0);
  if (rounded == 0) {
    out += '0';
    return true;
  }
  const auto unit = static_cast<std::uint32_t>(kPowersOfTen[decimals]);
  char buffer[24];
  char* at = buffer;
  if (scaled < 0) *at++ = '-';
  at = std::to_chars(at, std::end(buffer), rounded / unit).ptr;
  // The decimals without their trailing zeros.
  std::uint32_t rest = rounded % unit;
  if (rest != 0) {
    int digits = decimals;
    for (; rest % 10 == 0; --digits) rest /= 10;
    *at++ = '.';
    for (char* digit = at + digits; digit != at; rest /= 10)
      *--digit = static_cast<char>('0' + rest % 10);
    at += digits;
  }
  out.append(buffer, static_cast<size_t>(at - buffer));
  return true;
}

}  // namespace

void AppendNumber(std::string& out, double value, int decimals) {
  // Beyond the largest real a PDF reader takes, and for NaN, there are no
  // digits to write; a file with something else in their place is broken.
  if (!(std::fabs(value) <= kLargestReal)) {
    char shortest[32];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    throw OutputError("Cannot write the number " + std::string(shortest, end) + " into a PDF file");
  }
  if (AppendNumberScaled(out, value, decimals)) return;
  char buffer[128];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) throw OutputError("Cannot write a number into a PDF file");
  std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  if (text == "-0") text = "0";
  out += text;
}

void AppendName(std::string& out, std::string_view name) {
  out += '/';
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool regular = byte > 0x20 && byte < 0x7F &&
                         std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos;
    if (regular) {
      out += c;
      continue;
    }
    out += '#';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
}

void AppendTextString(std::string& out, std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  if (ascii) {
    out += '(';
    for (const char c : utf8) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    out += ')';
    return;
  }
  out += "<FEFF";
  for (std::size_t at = 0; at < utf8.size();) {
    AppendUtf16Hex(out, encoding::NextCodePoint(utf8, at));
  }
  out += '>';
}

void AppendHex4(std::string& out, unsigned value) {
  const char digits[4] = {kHex[(value >> 12) & 0xF], kHex[(value >> 8) & 0xF],
                          kHex[(value >> 4) & 0xF], kHex[value & 0xF]};
  out.append(digits, 4);
}

void AppendGlyphsHex(std::string& out, std::span<const report::Glyph> glyphs) {
  const std::size_t start = out.size();
  out.resize(start + 4 * glyphs.size());
  char* at = out.data() + start;
  for (const report::Glyph& glyph : glyphs) {
    *at++ = kHex[glyph.id >> 12];
    *at++ = kHex[(glyph.id >> 8) & 0xF];
    *at++ = kHex[(glyph.id >> 4) & 0xF];
    *at++ = kHex[glyph.id & 0xF];
  }
}

void AppendUtf16Hex(std::string& out, char32_t c) {
  std::u16string units;
  encoding::AppendUtf16(units, c);
  for (const char16_t unit : units) AppendHex4(out, unit);
}

}  // namespace platform::pdf
