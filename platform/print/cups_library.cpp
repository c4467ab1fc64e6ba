#include "platform/print/cups_library.h"

#include "platform/library/shared_library.h"

namespace platform {

const CupsFunctions& Cups() {
  return LoadOnce<CupsFunctions>(kCupsLibrary,
                                 [](const SharedLibrary& library, CupsFunctions& functions) {
#define DANFE_CUPS_RESOLVE(name) library.Resolve(functions.name, #name);
                                   DANFE_CUPS_FUNCTIONS(DANFE_CUPS_RESOLVE)
#undef DANFE_CUPS_RESOLVE
                                 });
}

}  // namespace platform
