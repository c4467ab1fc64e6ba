/*
 * Checks Le16 and Le32 against values assembled by hand at three offsets of one buffer, and checks
 * that PutLe32 round-trips through Le32.
 */
#include "encoding/little_endian.h"

#include <gtest/gtest.h>

#include <string>

namespace encoding {
namespace {

TEST(LittleEndianTest, ReadsAndWritesLeastSignificantByteFirst) {
  const std::string bytes("\x01\x02\x03\x04\xff\xfe\xfd\x80", 8);
  struct Case {
    std::size_t at;
    std::uint16_t le16;
    std::uint32_t le32;
  };
  // Offset 4 reads bytes with the top bit set, which must not sign-extend: the 0x80 byte ends up
  // as the top byte of the 32-bit value.
  for (const Case& c :
       {Case{0, 0x0201, 0x04030201}, Case{2, 0x0403, 0xfeff0403}, Case{4, 0xfeff, 0x80fdfeff}}) {
    EXPECT_EQ(Le16(bytes, c.at), c.le16) << c.at;
    EXPECT_EQ(Le32(bytes, c.at), c.le32) << c.at;
  }
  unsigned char out[4];
  for (const std::uint32_t value : {0u, 0x04030201u, 0x80fdfeffu, 0xffffffffu}) {
    PutLe32(out, value);
    EXPECT_EQ(Le32(out), value);
  }
}

}  // namespace
}  // namespace encoding
