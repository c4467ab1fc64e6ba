#pragma once

#include <optional>
#include <string>
#include <utility>

#include "danfe/danfe.h"
#include "report/picture.h"

namespace support {

// Logo readers (danfe::LogoReader) that stand for the program's folder.

// A folder without a logo.
inline std::optional<report::Picture> NoLogo(const std::string&) { return std::nullopt; }

// A folder holding one picture file, `name`, that decodes to `picture`.
inline danfe::LogoReader FolderWithLogo(std::string name, report::Picture picture) {
  return [name = std::move(name), picture = std::move(picture)](
             const std::string& asked) -> std::optional<report::Picture> {
    if (asked != name) return std::nullopt;
    return picture;
  };
}

}  // namespace support
