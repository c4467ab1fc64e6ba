/*
 * Defines the Pixbuf() accessor from the header's function list and library name.
 */
#include "platform/pictures/pixbuf_library.h"

namespace platform {

DANFE_LIBRARY_ACCESSOR(Pixbuf, PixbufFunctions, kPixbufLibrary, DANFE_PIXBUF_FUNCTIONS)

}  // namespace platform
