#include "platform/pictures/raster.h"

#include <cstdint>
#include <memory>

#include "encoding/little_endian.h"
#include "platform/pictures/pixbuf_library.h"

namespace platform {
namespace {

using encoding::Le16;
using encoding::Le32;

// A logo box is a few centimetres wide; a hostile header must not eat the
// machine.
constexpr int kMaxSide = 20000;
constexpr std::int64_t kMaxPixels = 40'000'000;

const char* LoaderFor(std::string_view extension) {
  if (extension == "bmp") return "bmp";
  if (extension == "ico") return "ico";
  if (extension == "jpg" || extension == "jpeg") return "jpeg";
  if (extension == "gif") return "gif";
  return nullptr;
}

bool Fits(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

// A bitmap header (without the file header) whose sizes stay within the
// bytes and the caps; `rows` is how many rows the header claims per row of
// the picture (an icon's header counts its mask too).
bool PlausibleDib(std::string_view dib, int rows) {
  if (dib.size() < 12) return false;
  const std::uint32_t header = Le32(dib, 0);
  if (header < 12 || header > dib.size()) return false;
  if (header == 12) return Fits(Le16(dib, 4), Le16(dib, 6) / rows);
  if (header < 16) return false;
  // The palette the header announces lies within the bytes.
  if (header >= 36 && Le32(dib, 32) > (dib.size() - header) / 4) return false;
  const auto width = std::int32_t(Le32(dib, 4));
  const auto height = std::int32_t(Le32(dib, 8));
  return Fits(width, (height < 0 ? -std::int64_t(height) : height) / rows);
}

// gdk-pixbuf's bmp and ico readers allocate what the header's offsets and
// sizes claim before they look at the picture's size: those are checked
// against the bytes first.
bool PlausibleHeader(std::string_view bytes, std::string_view type) {
  if (type == "bmp") {
    if (bytes.size() < 26 || bytes.substr(0, 2) != "BM") return false;
    return Le32(bytes, 10) <= bytes.size() && PlausibleDib(bytes.substr(14), 1);
  }
  if (type == "ico") {
    if (bytes.size() < 6) return false;
    const std::size_t count = Le16(bytes, 4);
    if (count == 0 || 6 + 16 * count > bytes.size()) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t entry = 6 + 16 * i;
      const std::uint32_t size = Le32(bytes, entry + 8);
      const std::uint32_t offset = Le32(bytes, entry + 12);
      if (offset > bytes.size() || size > bytes.size() - offset) return false;
      const std::string_view image = bytes.substr(offset, size);
      // Large icons may hold a PNG, whose size its IHDR chunk gives.
      if (image.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
        if (image.size() < 24) return false;
        auto be32 = [&](std::size_t at) {
          return std::int64_t(std::uint8_t(image[at])) << 24 | std::uint8_t(image[at + 1]) << 16 |
                 std::uint8_t(image[at + 2]) << 8 | std::uint8_t(image[at + 3]);
        };
        if (!Fits(be32(16), be32(20))) return false;
      } else if (!PlausibleDib(image, 2)) {
        return false;
      }
    }
    return true;
  }
  return true;
}

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// A size of 0 x 0 makes every reader stop before it allocates the picture.
void RefuseHuge(GdkPixbufLoader* loader, int width, int height, gpointer) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      std::int64_t(width) * height > kMaxPixels) {
    Pixbuf().gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

struct Unref {
  void operator()(gpointer object) const { Pixbuf().g_object_unref(object); }
};

report::RgbaImage ToRgba(GdkPixbuf* pixbuf) {
  const int width = Pixbuf().gdk_pixbuf_get_width(pixbuf);
  const int height = Pixbuf().gdk_pixbuf_get_height(pixbuf);
  const int channels = Pixbuf().gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = Pixbuf().gdk_pixbuf_get_has_alpha(pixbuf);
  const int stride = Pixbuf().gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = Pixbuf().gdk_pixbuf_read_pixels(pixbuf);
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
  if (!type || bytes.empty() || !PlausibleHeader(bytes, type)) return std::nullopt;
  static const bool quiet = [] {
    for (const char* domain : {"GdkPixbuf", "GdkPixbuf-Loader"})
      Pixbuf().g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK), Quiet, nullptr);
    return true;
  }();
  (void)quiet;

  GError* error = nullptr;
  const std::unique_ptr<GdkPixbufLoader, Unref> loader(
      Pixbuf().gdk_pixbuf_loader_new_with_type(type, &error));
  if (!loader) {
    Pixbuf().g_clear_error(&error);
    return std::nullopt;
  }
  Pixbuf().g_signal_connect_data(loader.get(), "size-prepared", G_CALLBACK(RefuseHuge), nullptr,
                                 nullptr, GConnectFlags(0));
  bool whole = Pixbuf().gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
  Pixbuf().g_clear_error(&error);
  // Closed in any case; a picture cut short fails here.
  whole = Pixbuf().gdk_pixbuf_loader_close(loader.get(), whole ? &error : nullptr) && whole;
  Pixbuf().g_clear_error(&error);
  GdkPixbuf* pixbuf = whole ? Pixbuf().gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf || Pixbuf().gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      Pixbuf().gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB) {
    return std::nullopt;
  }
  return ToRgba(pixbuf);
}

}  // namespace platform
