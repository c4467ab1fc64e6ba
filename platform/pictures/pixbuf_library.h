#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/library/shared_library.h"

// gdk-pixbuf, opened when a run first decodes a raster logo
// (platform/library/shared_library.h); the GLib functions come with it.
// The list names every function the raster reader calls; the package's
// dependencies are computed from it (packaging/dlopen_probe.cpp).
#define DANFE_PIXBUF_FUNCTIONS(X)    \
  X(g_clear_error)                   \
  X(g_log_set_handler)               \
  X(g_object_unref)                  \
  X(g_signal_connect_data)           \
  X(gdk_pixbuf_get_bits_per_sample)  \
  X(gdk_pixbuf_get_colorspace)       \
  X(gdk_pixbuf_get_has_alpha)        \
  X(gdk_pixbuf_get_height)           \
  X(gdk_pixbuf_get_n_channels)       \
  X(gdk_pixbuf_get_rowstride)        \
  X(gdk_pixbuf_get_width)            \
  X(gdk_pixbuf_loader_close)         \
  X(gdk_pixbuf_loader_get_pixbuf)    \
  X(gdk_pixbuf_loader_new_with_type) \
  X(gdk_pixbuf_loader_set_size)      \
  X(gdk_pixbuf_loader_write)         \
  X(gdk_pixbuf_read_pixels)

namespace platform {

inline constexpr const char kPixbufLibrary[] = "libgdk_pixbuf-2.0.so.0";

// Pixbuf(): gdk-pixbuf's functions, the library opened on the first call.
DANFE_LIBRARY_DECLARE(Pixbuf, PixbufFunctions, DANFE_PIXBUF_FUNCTIONS)

}  // namespace platform
