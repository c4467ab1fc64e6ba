#include "platform/gui/qt_font.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::unique_ptr<QtFace> LoadFace(const report::FontSpec& wanted) {
  const FontFace& file = FontFaceOf(wanted);
  auto face = std::make_unique<QtFace>();
  face->raw = QRawFont(QString::fromStdString(file.path), kEmPixels, QFont::PreferNoHinting);
  if (!face->raw.isValid()) throw FontError("Qt cannot read the font file " + file.path);
  face->file = &file;
  face->scale = double(kEmPixels) / file.font.units_per_em();
  return face;
}

}  // namespace

const QtFace& FaceOf(const report::FontSpec& font) {
  static std::mutex mutex;
  // Kept to the end of the process, like the application object the faces
  // belong to.
  static auto* faces = new std::map<std::pair<std::string, bool>, std::unique_ptr<QtFace>>;
  const std::lock_guard lock(mutex);
  std::unique_ptr<QtFace>& face = (*faces)[{font.name, font.bold}];
  if (!face) face = LoadFace(font);
  return *face;
}

}  // namespace platform
