#include "platform/pdf/pdf_syntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

void AppendNumber(std::string& out, double value, int decimals) {
  // Beyond the largest real a PDF reader takes, and for NaN, there are no
  // digits to write; a file with something else in their place is broken.
  if (!(std::fabs(value) <= kLargestReal)) {
    char shortest[32];
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    throw OutputError("Cannot write the number " + std::string(shortest, end) + " into a PDF file");
  }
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
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

void AppendUtf16Hex(std::string& out, char32_t c) {
  std::u16string units;
  encoding::AppendUtf16(units, c);
  for (const char16_t unit : units) AppendHex4(out, unit);
}

}  // namespace platform::pdf
