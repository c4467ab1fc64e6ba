#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "report/picture.h"

namespace support {

// A program folder holding one picture file, `name`, that decodes to
// `picture`: what a run loads for the logo file a data file names.
inline std::function<std::optional<report::Picture>(const std::string&)> FolderWithLogo(
    std::string name, report::Picture picture) {
  return [name = std::move(name), picture = std::move(picture)](
             const std::string& asked) -> std::optional<report::Picture> {
    if (asked != name) return std::nullopt;
    return picture;
  };
}

}  // namespace support
