#pragma once

#include <fontconfig/fontconfig.h>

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

struct FontconfigFunctions {
#define DANFE_FONTCONFIG_POINTER(name) decltype(&::name) name;
  DANFE_FONTCONFIG_FUNCTIONS(DANFE_FONTCONFIG_POINTER)
#undef DANFE_FONTCONFIG_POINTER
};

// fontconfig's functions; opens the library on the first call. Throws
// LibraryError when it cannot.
const FontconfigFunctions& Fontconfig();

}  // namespace platform
