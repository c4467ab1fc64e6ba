/*
 * Defines Fontconfig(), the accessor for DANFE_FONTCONFIG_FUNCTIONS from kFontconfigLibrary.
 */
#include "platform/pdf/fontconfig_library.h"

namespace platform {

DANFE_LIBRARY_ACCESSOR(Fontconfig, FontconfigFunctions, kFontconfigLibrary,
                       DANFE_FONTCONFIG_FUNCTIONS)

}  // namespace platform
