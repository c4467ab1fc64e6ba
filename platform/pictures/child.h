#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "report/picture.h"

namespace platform {

// Pictures that are decoded by libraries which trust their input (Windows
// metafiles) are decoded in a child process: whatever a library does with a
// hostile file, the run gets a picture or nothing, within bounded time and
// memory.
//
// The child reads the file's bytes on its standard input and answers on its
// standard output with WritePictureReply; its standard error is discarded,
// so no library adds a word to the program's messages.

// The largest picture a child may send back; a logo box is a few
// centimetres wide.
inline constexpr int kMaxChildPictureSide = 20000;
inline constexpr std::int64_t kMaxChildPicturePixels = 40'000'000;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kChildMemoryLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kChildMemoryLimited = false;
#else
inline constexpr bool kChildMemoryLimited = true;
#endif
#else
inline constexpr bool kChildMemoryLimited = true;
#endif

struct ChildLimits {
  // Wall-clock time from the start to the last byte of the answer.
  std::chrono::milliseconds time{10000};
  // Address space of the child; not applied in builds with AddressSanitizer
  // (kChildMemoryLimited), whose shadow memory alone is larger.
  std::uint64_t address_space = std::uint64_t{2} << 30;
};

// How the child is started: a helper program run with the extension as its
// one argument, or (tests and fuzzing) a function called in the forked
// child with its input and output descriptors and the extension, whose
// return value is the child's exit status.
using ChildBody = std::function<int(int in, int out, const std::string& extension)>;
using ChildDecoder = std::variant<std::filesystem::path, ChildBody>;

enum class ChildOutcome {
  kDecoded,     // a picture came back
  kNotDecoded,  // the child said the bytes do not decode
  kFailed,      // it could not start, crashed, overran a limit or answered garbage
};

struct ChildResult {
  ChildOutcome outcome = ChildOutcome::kFailed;
  std::optional<report::RgbaImage> image;
};

// Exit status of a child that read the bytes and found no picture in them.
inline constexpr int kChildNotDecoded = 3;

ChildResult DecodeInChild(const ChildDecoder& decoder, const std::string& bytes,
                          const std::string& extension, const ChildLimits& limits = {});

// The answer: width and height as 32-bit little-endian numbers, then the
// pixels row by row, each 0xAARRGGBB as a 32-bit little-endian number.
// False when the descriptor did not take it all.
bool WritePictureReply(int fd, const report::RgbaImage& image);

}  // namespace platform
