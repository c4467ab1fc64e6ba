// Not installed. The program opens libcups, libjpeg, gdk-pixbuf and fontconfig
// itself when a run needs them, so dpkg-shlibdeps cannot see them in its
// binaries; this program links every function the program resolves in
// them, and scripts/package hands it to dpkg-shlibdeps with the binaries,
// so that the package depends on those libraries at the versions the
// functions need.
#include "platform/pdf/fontconfig_library.h"
#include "platform/pictures/jpeg_library.h"
#include "platform/pictures/pixbuf_library.h"
#include "platform/print/cups_library.h"

#define DANFE_PROBE_ADDRESS(name) reinterpret_cast<const void*>(&::name),

extern const void* const kResolvedFunctions[];
const void* const kResolvedFunctions[] = {
    DANFE_CUPS_FUNCTIONS(DANFE_PROBE_ADDRESS) DANFE_PIXBUF_FUNCTIONS(DANFE_PROBE_ADDRESS)
        DANFE_JPEG_FUNCTIONS(DANFE_PROBE_ADDRESS) DANFE_FONTCONFIG_FUNCTIONS(DANFE_PROBE_ADDRESS)};

int main() { return kResolvedFunctions[0] == nullptr; }
