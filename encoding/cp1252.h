#pragma once

#include <string>
#include <string_view>

namespace encoding {

// The text of the sheets is Windows-1252 bytes from the data file to the
// page, since every font of the layout is a table of 256 glyphs and
// advances. Every other text of the program (messages, paths) is UTF-8, and
// data-file values that become such text are converted where they are read.

// Every byte maps to one Unicode character; the five bytes that Windows-1252
// leaves undefined map to the C1 control of the same number.
std::string Cp1252ToUtf8(std::string_view bytes);

// The Unicode character of one byte, as Cp1252ToUtf8 converts it.
char32_t Cp1252CodePoint(unsigned char byte);

}  // namespace encoding
