#pragma once

#include <cstddef>
#include <cstdio>
// jpeglib.h uses size_t and FILE without declaring them.
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "platform/library/shared_library.h"

// libjpeg-turbo, opened when a run first decodes a JPEG logo
// (platform/library/shared_library.h): the decoder gdk-pixbuf itself uses
// for JPEG, without GLib, GIO and their libraries, which took 3 ms of a run
// to load. The list names every function the JPEG reader calls; the
// package's dependencies are computed from it (packaging/dlopen_probe.cpp).
#define DANFE_JPEG_FUNCTIONS(X) \
  X(jpeg_CreateDecompress)      \
  X(jpeg_destroy_decompress)    \
  X(jpeg_finish_decompress)     \
  X(jpeg_read_header)           \
  X(jpeg_read_scanlines)        \
  X(jpeg_resync_to_restart)     \
  X(jpeg_start_decompress)      \
  X(jpeg_std_error)

namespace platform {

inline constexpr const char kJpegLibrary[] = "libjpeg.so.62";

// Jpeg(): libjpeg's functions, the library opened on the first call.
DANFE_LIBRARY_DECLARE(Jpeg, JpegFunctions, DANFE_JPEG_FUNCTIONS)

}  // namespace platform
