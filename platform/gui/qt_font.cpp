#include "platform/gui/qt_font.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::unique_ptr<QtFace> LoadFace(const FontFace& file) {
  auto face = std::make_unique<QtFace>();
  face->raw = QRawFont(QString::fromStdString(file.path), kEmPixels, QFont::PreferNoHinting);
  if (!face->raw.isValid()) throw FontError("Qt cannot read the font file " + file.path);
  face->file = &file;
  return face;
}

}  // namespace

const QtFace& FaceOf(const FontFace& file) {
  static std::mutex mutex;
  // Kept to the end of the process, like the application object the faces
  // belong to and the font files they read.
  static auto* faces = new std::map<const FontFace*, std::unique_ptr<QtFace>>;
  const std::lock_guard lock(mutex);
  std::unique_ptr<QtFace>& face = (*faces)[&file];
  if (!face) face = LoadFace(file);
  return *face;
}

}  // namespace platform
