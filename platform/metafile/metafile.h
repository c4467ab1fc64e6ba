#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pictures/child.h"
#include "report/picture.h"

namespace platform {

// Windows metafiles as SVG text, for Qt's SVG renderer to draw. Empty when
// the bytes do not decode or the picture is larger than max_side pixels at
// 96 pixels per inch. Kept apart from Qt: the metafile headers define macros
// that clash with Qt's.
std::optional<std::string> WmfToSvg(std::string_view bytes, unsigned max_side);
std::optional<std::string> EmfToSvg(std::string_view bytes);

// A metafile ("wmf" or "emf") drawn by Qt's SVG renderer at its own size
// at 96 pixels per inch, on white, smaller when that is more than
// `max_pixels`; empty when it does not decode. Needs a
// GUI application object: a metafile may draw text. Runs in the helper
// program (platform/metafile/helper.h), never in the program itself.
std::optional<report::RgbaImage> DrawMetafile(const std::string& bytes,
                                              const std::string& extension,
                                              std::int64_t max_pixels = kMaxChildPicturePixels);

}  // namespace platform
