/*
 * Decodes BMP, ICO, JPEG or GIF bytes into an RGBA image through a gdk-pixbuf loader picked by
 * extension. A size-prepared handler shrinks oversized pictures to 0 x 0 before their pixels are
 * allocated. The library's log output is silenced once per process. An unknown extension, empty
 * input, a write or close failure, or a result other than 8-bit RGB yields nullopt.
 */
#include "platform/raster.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <memory>

namespace platform {
namespace {

// A logo box is a few centimetres wide; a hostile header must not eat the
// machine.
constexpr int kMaxSide = 20000;
constexpr std::int64_t kMaxPixels = 40'000'000;

// Extensions match exactly as given, so an upper-case "JPG" gets no loader and the picture is not
// decoded.
const char* LoaderFor(std::string_view extension) {
  if (extension == "bmp") return "bmp";
  if (extension == "ico") return "ico";
  if (extension == "jpg" || extension == "jpeg") return "jpeg";
  if (extension == "gif") return "gif";
  return nullptr;
}

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// A size of 0 x 0 makes every reader stop before it allocates the picture.
void RefuseHuge(GdkPixbufLoader* loader, int width, int height, gpointer) {
  // For example, 10000 x 5000 passes the side limit but comes to 50,000,000 pixels, above
  // kMaxPixels, so it is refused.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      std::int64_t(width) * height > kMaxPixels) {
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

struct Unref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Packs each pixel as 0xAARRGGBB, with alpha 0xFF when the pixbuf has none. Rows are stepped by
// rowstride, which can exceed width times channels.
report::RgbaImage ToRgba(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  report::RgbaImage image{.width = width, .height = height, .pixels = {}};
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t* out = image.pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x, p += channels) {
      const std::uint32_t a = alpha ? p[3] : 0xFF;
      out[x] = a << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
  }
  return image;
}

}  // namespace

std::optional<report::RgbaImage> DecodeRaster(std::string_view bytes, std::string_view extension) {
  const char* type = LoaderFor(extension);
  if (!type || bytes.empty()) return std::nullopt;
  // The function-local static runs the handler setup once, on the first decode, even with several
  // threads.
  static const bool quiet = [] {
    for (const char* domain : {"GdkPixbuf", "GdkPixbuf-Loader"})
      g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK), Quiet, nullptr);
    return true;
  }();
  (void)quiet;

  GError* error = nullptr;
  const std::unique_ptr<GdkPixbufLoader, Unref> loader(
      gdk_pixbuf_loader_new_with_type(type, &error));
  if (!loader) {
    g_clear_error(&error);
    return std::nullopt;
  }
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(RefuseHuge), nullptr);
  // A failed write is remembered, so the loader is still closed but no image is taken.
  bool whole = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes.data()),
                                       bytes.size(), &error);
  g_clear_error(&error);
  // Closed in any case; a picture cut short fails here.
  whole = gdk_pixbuf_loader_close(loader.get(), whole ? &error : nullptr) && whole;
  g_clear_error(&error);
  // The pixbuf belongs to the loader; ToRgba copies its pixels before the loader is released on
  // return.
  GdkPixbuf* pixbuf = whole ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  // ToRgba reads one byte per sample in RGB order, so other layouts are refused.
  if (!pixbuf || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB) {
    return std::nullopt;
  }
  return ToRgba(pixbuf);
}

}  // namespace platform
