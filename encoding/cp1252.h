#pragma once

#include <string>
#include <string_view>

namespace encoding {

// The data file is Windows-1252; it is decoded once, when it is read, and
// every text of the program is UTF-8 from there on (encoding/utf8.h).

// Every byte maps to one Unicode character; the five bytes that Windows-1252
// leaves undefined map to the C1 control of the same number.
std::string Cp1252ToUtf8(std::string_view bytes);

// The Unicode character of one byte, as Cp1252ToUtf8 converts it.
char32_t Cp1252CodePoint(unsigned char byte);

// The byte of a character in Windows-1252, as Cp1252CodePoint maps it back;
// -1 for a character the code page does not hold.
int Cp1252Byte(char32_t c);

}  // namespace encoding
