#pragma once

// Windows metafiles for logo tests, written byte by byte.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "tests/support/harness.h"

namespace support {
// Little-endian writers for binary fixtures.
namespace little_endian {

inline void Put16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::int64_t v) {
  Put16(s, static_cast<int>(v & 0xFFFF));
  Put16(s, static_cast<int>((v >> 16) & 0xFFFF));
}

}  // namespace little_endian

// A placeable Windows metafile of 2 x 1 inches: a red brush and one
// rectangle over the whole window.
inline std::string Wmf() {
  using little_endian::Put16;
  using little_endian::Put32;
  std::string records;
  auto record = [&](int function, std::initializer_list<int> params) {
    Put32(records, 3 + static_cast<std::int64_t>(params.size()));
    Put16(records, function);
    for (int p : params) Put16(records, p);
  };
  record(0x020B, {0, 0});                  // SETWINDOWORG y, x
  record(0x020C, {720, 1440});             // SETWINDOWEXT height, width
  record(0x02FC, {0, 0x00FF, 0x0000, 0});  // CREATEBRUSHINDIRECT solid, red
  record(0x012D, {0});                     // SELECTOBJECT 0
  record(0x041B, {720, 1440, 0, 0});       // RECTANGLE bottom, right, top, left
  record(0x0000, {});                      // EOF

  std::string header;
  Put16(header, 1);  // memory metafile
  Put16(header, 9);  // header words
  Put16(header, 0x0300);
  Put32(header, static_cast<std::int64_t>((18 + records.size()) / 2));
  Put16(header, 1);  // objects
  Put32(header, 7);  // largest record, words
  Put16(header, 0);

  std::string placeable;
  Put32(placeable, 0x9AC6CDD7);
  Put16(placeable, 0);
  for (int v : {0, 0, 1440, 720}) Put16(placeable, v);
  Put16(placeable, 720);  // units per inch
  Put32(placeable, 0);
  int checksum = 0;
  for (size_t i = 0; i < placeable.size(); i += 2)
    checksum ^= static_cast<unsigned char>(placeable[i]) |
                (static_cast<unsigned char>(placeable[i + 1]) << 8);
  Put16(placeable, checksum);
  return placeable + header + records;
}

// An enhanced metafile of 200 x 100 device units with one filled rectangle.
inline std::string Emf() {
  using little_endian::Put16;
  using little_endian::Put32;
  std::string body;
  auto record = [&](int type, std::initializer_list<std::int64_t> params) {
    Put32(body, type);
    Put32(body, 8 + 4 * static_cast<std::int64_t>(params.size()));
    for (auto p : params) Put32(body, p);
  };
  record(39, {1, 0, 0x000000FF, 0});  // CREATEBRUSHINDIRECT 1: solid red
  record(37, {1});                    // SELECTOBJECT 1
  record(43, {0, 0, 199, 99});        // RECTANGLE
  record(14, {0, 16, 20});            // EOF

  const std::int64_t total = 88 + static_cast<std::int64_t>(body.size());
  std::string header;
  Put32(header, 1);                                    // EMR_HEADER
  Put32(header, 88);                                   // its size
  for (auto v : {0, 0, 199, 99}) Put32(header, v);     // bounds, device units
  for (auto v : {0, 0, 5291, 2645}) Put32(header, v);  // frame, 0.01 mm
  Put32(header, 0x464D4520);                           // " EMF"
  Put32(header, 0x10000);
  Put32(header, total);
  Put32(header, 5);  // records
  Put16(header, 2);  // handles
  Put16(header, 0);
  Put32(header, 0);  // description
  Put32(header, 0);
  Put32(header, 0);  // palette
  Put32(header, 1024);
  Put32(header, 768);  // device pixels
  Put32(header, 271);
  Put32(header, 203);  // device millimetres
  return header + body;
}

// A fuzz input that once made the EMF library read outside its buffer (its
// header's description lies beyond the file); the seed's first byte picks
// the fuzzer's file name.
inline std::string EmfWithDescriptionOutsideTheFile() {
  std::ifstream in(e2e::SourceDir() / "tests/fuzz/corpus/picture/emf-header-description",
                   std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return input.substr(1);
}

}  // namespace support
