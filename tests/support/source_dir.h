#pragma once

#include <filesystem>

namespace support {

// The source folder the tests were built from: the fixtures, the golden
// dumps and the example invoice are read from there.
std::filesystem::path SourceDir();

}  // namespace support
