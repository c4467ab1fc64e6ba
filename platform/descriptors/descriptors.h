#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whole reads and writes on file descriptors, through short counts and
// interrupted calls.
namespace platform {

// Every byte to `fd`; false with errno set when a write failed.
bool WriteAll(int fd, std::string_view bytes);

// Everything `fd` gives until its end, appended to `bytes`; false when a
// read failed or there were more than `limit` bytes.
bool ReadAll(int fd, std::string& bytes, std::size_t limit);

}  // namespace platform
