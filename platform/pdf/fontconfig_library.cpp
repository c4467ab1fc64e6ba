#include "platform/pdf/fontconfig_library.h"

#include "platform/library/shared_library.h"

namespace platform {

const FontconfigFunctions& Fontconfig() {
  return LoadOnce<FontconfigFunctions>(
      kFontconfigLibrary, [](const SharedLibrary& library, FontconfigFunctions& functions) {
#define DANFE_FONTCONFIG_RESOLVE(name) library.Resolve(functions.name, #name);
        DANFE_FONTCONFIG_FUNCTIONS(DANFE_FONTCONFIG_RESOLVE)
#undef DANFE_FONTCONFIG_RESOLVE
      });
}

}  // namespace platform
