#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "report/font.h"

// The pieces of PDF syntax the writer is made of, each appended to the file
// being written (PDF 1.4, bytes as the file holds them).
namespace platform::pdf {

// An indirect object, by the number the file gives it.
struct Ref {
  int number = 0;
  friend auto operator<=>(const Ref&, const Ref&) = default;
};

// "12 0 R".
void AppendRef(std::string& out, Ref ref);

void AppendInt(std::string& out, long long value);

// Fixed notation without the locale: at most `decimals` decimals (up to 20),
// no trailing zeros, no point for whole numbers, never "-0". Throws
// OutputError (platform/pdf/pdf.h) for NaN and for values beyond PDF's
// largest real, 3.403e38.
void AppendNumber(std::string& out, double value, int decimals = 4);

// A name with its slash; bytes that a name may not hold as they are
// (delimiters, "#", anything outside "!".."~") as #XX.
void AppendName(std::string& out, std::string_view name);

// A text string of the document information: printable ASCII as a literal
// string, anything else as UTF-16 with a byte-order mark, in hexadecimal.
// Bytes that are not UTF-8 stand for U+FFFD.
void AppendTextString(std::string& out, std::string_view utf8);

// Four hexadecimal digits: a glyph id or a UTF-16 code unit.
void AppendHex4(std::string& out, unsigned value);
// Every glyph's id as AppendHex4 writes it, one after the other.
void AppendGlyphsHex(std::string& out, std::span<const report::Glyph> glyphs);

// A character as UTF-16 code units in hexadecimal, as text strings and
// ToUnicode maps write it.
void AppendUtf16Hex(std::string& out, char32_t c);

}  // namespace platform::pdf
