/*
 * Defines the Jpeg() accessor over the header's listed libjpeg functions.
 */
#include "platform/pictures/jpeg_library.h"

namespace platform {

DANFE_LIBRARY_ACCESSOR(Jpeg, JpegFunctions, kJpegLibrary, DANFE_JPEG_FUNCTIONS)

}  // namespace platform
