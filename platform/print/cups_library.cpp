/*
 * Defines the Cups() accessor, binding it to kCupsLibrary and DANFE_CUPS_FUNCTIONS.
 */
#include "platform/print/cups_library.h"

namespace platform {

DANFE_LIBRARY_ACCESSOR(Cups, CupsFunctions, kCupsLibrary, DANFE_CUPS_FUNCTIONS)

}  // namespace platform
