#pragma once

#include <QRawFont>

#include "platform/pdf/truetype.h"
#include "report/font.h"

namespace platform {

// The em size at which faces are loaded for drawing; large, so that
// whole-pixel sizes lose nothing.
inline constexpr int kEmPixels = 2048;

// The em size of a font in tenths of a millimetre.
inline double EmTenths(const report::FontSpec& font) { return font.size * 254.0 / 72.0; }

// A layout face for drawing on Qt's devices (the preview, pictures of
// sheets): the very font file whose glyphs the layout measured and the PDF
// embeds (platform/pdf/truetype.h), loaded once at kEmPixels. Nothing is
// hinted, so every size is this face scaled; the glyphs are placed at the
// advances their run carries.
struct QtFace {
  QRawFont raw;
  const FontFace* file = nullptr;
};

// The face of a font file, loaded on first use and kept for the process.
// Needs a Qt GUI application object. Throws FontError when Qt cannot read
// the file.
const QtFace& FaceOf(const FontFace& file);

}  // namespace platform
