#include "encoding/cp1252.h"

#include <gtest/gtest.h>

#include <set>

#include "encoding/utf8.h"

namespace encoding {
namespace {

TEST(Cp1252Test, ConvertsToUtf8) {
  EXPECT_EQ(Cp1252ToUtf8("abc"), "abc");
  EXPECT_EQ(Cp1252ToUtf8("S\xC9RIE N\xBA."), "SÉRIE Nº.");
  EXPECT_EQ(Cp1252ToUtf8("\x80 \x9F \x81"), "€ Ÿ \xC2\x81");
  EXPECT_EQ(Cp1252ToUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

// No two bytes stand for the same character, so nothing of the data file
// is lost on the way to a message or a glyph.
TEST(Cp1252Test, EveryByteIsACharacterOfItsOwn) {
  std::set<char32_t> characters;
  std::set<std::string> texts;
  for (int b = 0; b < 256; ++b) {
    characters.insert(Cp1252CodePoint(static_cast<unsigned char>(b)));
    texts.insert(Cp1252ToUtf8(std::string(1, static_cast<char>(b))));
  }
  EXPECT_EQ(characters.size(), 256u);
  EXPECT_EQ(texts.size(), 256u);
  EXPECT_EQ(Cp1252CodePoint(0x80), U'€');
  EXPECT_EQ(Cp1252CodePoint(0xE3), U'ã');
}

TEST(Cp1252Test, EveryCharacterOfTheCodePageGoesBackToItsByte) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(Cp1252Byte(Cp1252CodePoint(static_cast<unsigned char>(b))), b) << b;
  }
  EXPECT_EQ(Cp1252Byte(U'\u0080'), -1);  // the byte 0x80 is the euro sign
  EXPECT_EQ(Cp1252Byte(U'\u0151'), -1);  // ő
  EXPECT_EQ(Cp1252Byte(U'\u65e5'), -1);
  EXPECT_EQ(Cp1252Byte(kReplacementCharacter), -1);
}

}  // namespace
}  // namespace encoding
