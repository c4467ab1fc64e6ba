/*
 * Checks the UTF-8 helpers against tables of expected results: decoding bytes to code points,
 * where each malformed byte yields one replacement character, encoding and decoding back at every
 * length boundary, UTF-16 output including surrogate pairs, and counting and cutting text by code
 * points. Decode turns a whole string into code points through repeated NextCodePoint calls.
 */
#include "encoding/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace encoding {
namespace {

// Each NextCodePoint call consumes at least one byte, so the loop ends; a malformed lead consumes
// only itself, which is how "\xC3x\xA9" gives R, 'x', R.
std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < text.size();) out.push_back(NextCodePoint(text, at));
  return out;
}

TEST(Utf8Test, DecodesEachByteOnceAndMalformedBytesAsReplacements) {
  constexpr char32_t R = kReplacementCharacter;
  struct Case {
    std::string text;
    std::vector<char32_t> characters;
  };
  // A lead byte without its continuations yields one R and leaves the next byte to be read on its
  // own: "\xE2\x82" gives R for the lead, then R for the lone continuation.
  const Case cases[] = {
      {"", {}},
      {"aZ", {U'a', U'Z'}},
      {std::string("a\0b", 3), {U'a', 0, U'b'}},
      {"SÉRIE Nº", {U'S', U'É', U'R', U'I', U'E', U' ', U'N', U'º'}},
      {"€ ’", {U'€', U' ', U'’'}},
      {"日\U0001F600", {U'日', U'\U0001F600'}},
      // Windows-1252 bytes are not UTF-8: each one stands for itself.
      {"S\xC9RIE", {U'S', R, U'R', U'I', U'E'}},
      {"\xC3", {R}},                       // cut short
      {"\xE2\x82", {R, R}},                // cut short, then a lone continuation
      {"\x80\xBF", {R, R}},                // continuations without a lead
      {"\xC0\xAF", {R, R}},                // overlong "/"
      {"\xE0\x80\xAF", {R, R, R}},         // overlong "/"
      {"\xED\xA0\x80", {R, R, R}},         // a surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // beyond U+10FFFF
      {"\xF5\x80", {R, R}},
      {"\xC3x\xA9", {R, U'x', R}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.characters) << c.text;
}

TEST(Utf8Test, EncodesWhatItDecodes) {
  // Each pair straddles a change in encoded length: 0x7F/0x80 from one to two bytes, 0x7FF/0x800
  // to three, 0xFFFF/0x10000 to four; 0x10FFFF is the last code point.
  for (const char32_t c : {U'\0', U'a', U'\u007f', U'\u0080', U'é', U'\u07ff', U'\u0800', U'€',
                           U'\uffff', U'\U00010000', U'\U0010ffff'}) {
    std::string text;
    AppendUtf8(text, c);
    EXPECT_EQ(Decode(text), std::vector<char32_t>{c}) << static_cast<unsigned>(c);
  }
}

TEST(Utf8Test, Utf16UnitsOfACharacter) {
  struct Case {
    char32_t character;
    std::u16string units;
  };
  // Characters above U+FFFF become two units: for U+1F600, 0x1F600 - 0x10000 = 0xF600, whose upper
  // ten bits 0x3D give 0xD800 + 0x3D = 0xD83D and lower ten bits 0x200 give 0xDC00 + 0x200 =
  // 0xDE00.
  const Case cases[] = {
      {U'\0', {u'\0'}},
      {U'A', {u'A'}},
      {U'é', {u'é'}},
      {U'\uFFFD', {u'\uFFFD'}},
      {U'\uFFFF', {u'\uFFFF'}},
      {U'\U00010000', {char16_t(0xD800), char16_t(0xDC00)}},
      {U'\U0001F600', {char16_t(0xD83D), char16_t(0xDE00)}},
      {U'\U0010FFFF', {char16_t(0xDBFF), char16_t(0xDFFF)}},
  };
  for (const Case& c : cases) {
    std::u16string units = u"x";
    AppendUtf16(units, c.character);
    EXPECT_EQ(units, u"x" + c.units) << static_cast<unsigned>(c.character);
  }
}

TEST(Utf8Test, CountsAndCutsByCharacters) {
  EXPECT_EQ(CodePointCount(""), 0u);
  EXPECT_EQ(CodePointCount("ação €"), 6u);
  EXPECT_EQ(CodePointCount("S\xC9RIE"), 5u);
  struct Case {
    std::string_view text;
    std::size_t first, count;
    std::string_view part;
  };
  const Case cases[] = {
      {"2024-03-15", 8, 2, "15"}, {"çãé", 0, 2, "çã"}, {"çãé", 1, 5, "ãé"},
      {"çãé", 3, 1, ""},          {"çãé", 9, 1, ""},   {"aé日b", 2, 1, "日"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePointSubstr(c.text, c.first, c.count), c.part) << c.text << " " << c.first;
  }
}

}  // namespace
}  // namespace encoding
