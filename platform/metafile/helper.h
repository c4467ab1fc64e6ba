#pragma once

#include <cstdint>
#include <string>

#include "platform/pictures/child.h"

namespace platform {

// The metafile helper's work: reads a metafile's bytes from `in`, draws it
// ("wmf" or "emf", see DrawMetafile) and writes the picture to `out` as a
// child answers (platform/pictures/child.h). Returns the exit status: 0 for
// a picture, kChildNotDecoded when the bytes do not decode, 1 when the
// answer could not be written. Starts a GUI application on the offscreen
// platform when there is none: drawing text needs one, a window never.
// `max_pixels` bounds the picture as DrawMetafile's does.
int RunMetafileHelper(int in, int out, const std::string& extension,
                      std::int64_t max_pixels = kMaxChildPicturePixels);

// The helper program's file name, beside the program.
inline constexpr const char* kMetafileHelperFile = "danfe-metafile";

}  // namespace platform
