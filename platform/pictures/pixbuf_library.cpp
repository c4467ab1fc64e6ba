#include "platform/pictures/pixbuf_library.h"

#include "platform/library/shared_library.h"

namespace platform {

const PixbufFunctions& Pixbuf() {
  return LoadOnce<PixbufFunctions>(kPixbufLibrary,
                                   [](const SharedLibrary& library, PixbufFunctions& functions) {
#define DANFE_PIXBUF_RESOLVE(name) library.Resolve(functions.name, #name);
                                     DANFE_PIXBUF_FUNCTIONS(DANFE_PIXBUF_RESOLVE)
#undef DANFE_PIXBUF_RESOLVE
                                   });
}

}  // namespace platform
