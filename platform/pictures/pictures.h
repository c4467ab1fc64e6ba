#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "report/picture.h"

namespace platform {

// Picture files are read whole before decoding; no logo comes near this
// size, and a larger file is refused unread.
inline constexpr std::size_t kMaxPictureFileBytes = 64 * 1024 * 1024;

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Draws a Windows metafile's bytes ("wmf" or "emf", the extension in lower
// case) as a picture; empty when they do not decode. Drawing needs the GUI
// libraries (platform/metafile/metafile.h, drawn in the helper program).
using MetafileReader =
    std::function<std::optional<report::RgbaImage>(const std::string&, const std::string&)>;

// Decodes a picture file by its extension, compared without regard to case:
// bmp, ico, jpg, jpeg and gif by the raster readers (platform/pictures/raster.h),
// wmf and emf by `metafiles`; a name without extension is tried with every
// reader, metafiles last. Throws PictureError for any other extension and
// for content that does not decode.
report::Picture DecodePicture(const std::string& bytes, const std::string& name,
                              const MetafileReader& metafiles);
// The same for a file, read whole; files over 64 MB are refused.
report::Picture LoadPicture(const std::filesystem::path& path, const MetafileReader& metafiles);

}  // namespace platform
