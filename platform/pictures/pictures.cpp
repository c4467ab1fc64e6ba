/*
 * Chooses a decoder for a picture by its file extension and turns every failure into PictureError.
 * LoadPicture checks that the path is a regular file within the size limit, reads it whole and
 * passes its file name to DecodePicture. DecodePicture sends wmf and emf to the caller's metafile
 * reader and the other known types to DecodeRaster.
 */
#include "platform/pictures/pictures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "encoding/ascii.h"
#include "platform/pictures/raster.h"

namespace platform {
namespace {

// The order matters when there is no extension: the raster readers are tried first and the
// metafiles last.
constexpr const char* kKnown[] = {"bmp", "ico", "jpg", "jpeg", "gif", "wmf", "emf"};

std::optional<report::RgbaImage> Decode(const std::string& bytes, const std::string& extension,
                                        const MetafileReader& metafiles) {
  if (extension == "wmf" || extension == "emf") return metafiles(bytes, extension);
  return DecodeRaster(bytes, extension);
}

}  // namespace

report::Picture DecodePicture(const std::string& bytes, const std::string& name,
                              const MetafileReader& metafiles) {
  const size_t dot = name.rfind('.');
  // Only the text after the last dot counts; for example, "LOGO.JPG" gives "jpg", and a name with
  // no dot gives the empty extension.
  const std::string extension =
      dot == std::string::npos ? "" : encoding::AsciiLower(name.substr(dot + 1));
  if (!extension.empty() && std::none_of(std::begin(kKnown), std::end(kKnown),
                                         [&](const char* k) { return extension == k; })) {
    throw PictureError("unsupported picture type: " + name);
  }
  std::optional<report::RgbaImage> image;
  if (extension.empty()) {
    for (const char* format : kKnown) {
      // The first reader that returns an image wins.
      if ((image = Decode(bytes, format, metafiles))) break;
    }
  } else {
    image = Decode(bytes, extension, metafiles);
  }
  if (!image || image->width <= 0 || image->height <= 0) {
    throw PictureError("cannot decode " + name);
  }
  return report::Picture(std::move(*image));
}

report::Picture LoadPicture(const std::filesystem::path& path, const MetafileReader& metafiles) {
  std::error_code error;
  // The error_code overloads report missing paths and folders as false instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) {
    throw PictureError("cannot read " + path.string());
  }
  if (std::filesystem::file_size(path, error) > kMaxPictureFileBytes || error) {
    throw PictureError("too large: " + path.string());
  }
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A stream that failed without reaching end of file, such as one that never opened, is refused
  // rather than decoded as empty.
  if (!file && !file.eof()) throw PictureError("cannot read " + path.string());
  return DecodePicture(bytes, path.filename().string(), metafiles);
}

}  // namespace platform
