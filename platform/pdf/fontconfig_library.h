#pragma once

#include <fontconfig/fontconfig.h>

#include "platform/library/shared_library.h"

// fontconfig, opened only when the sheets' font is not where its package
// installs it (platform/library/shared_library.h). The list names every
// function the font lookup calls; the package's dependencies are computed
// from it (packaging/dlopen_probe.cpp).
#define DANFE_FONTCONFIG_FUNCTIONS(X) \
  X(FcConfigSubstitute)               \
  X(FcDefaultSubstitute)              \
  X(FcFontMatch)                      \
  X(FcInitLoadConfigAndFonts)         \
  X(FcPatternAddInteger)              \
  X(FcPatternAddString)               \
  X(FcPatternCreate)                  \
  X(FcPatternDestroy)                 \
  X(FcPatternGetInteger)              \
  X(FcPatternGetString)

namespace platform {

inline constexpr const char kFontconfigLibrary[] = "libfontconfig.so.1";

// Fontconfig(): fontconfig's functions, the library opened on the first call.
DANFE_LIBRARY_DECLARE(Fontconfig, FontconfigFunctions, DANFE_FONTCONFIG_FUNCTIONS)

}  // namespace platform
