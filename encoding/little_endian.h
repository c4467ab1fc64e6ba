#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Numbers kept least significant byte first, as Windows picture files and
// the picture helper's answers keep them. Callers check the bounds first.
namespace encoding {

inline std::uint16_t Le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline std::uint16_t Le16(std::string_view bytes, std::size_t at) {
  return Le16(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

inline std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  return Le32(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

inline void PutLe32(unsigned char* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace encoding
