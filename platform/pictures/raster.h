#pragma once

#include <optional>
#include <string_view>

#include "report/picture.h"

namespace platform {

// Raster pictures that a logo may be: "bmp", "ico", "jpg" or "jpeg", "gif"
// (the extension, lower case). Decoded by gdk-pixbuf with the reader the
// extension names, never guessed from the content; a GIF gives its first
// frame. Empty for any other extension, for bytes that do not decode whole
// and for pictures wider or taller than 20000 pixels or of more than 40
// million pixels (refused before they are allocated). The decoders' own
// warnings are not printed.
std::optional<report::RgbaImage> DecodeRaster(std::string_view bytes, std::string_view extension);

}  // namespace platform
