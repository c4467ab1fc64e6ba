#include "platform/pictures/raster.h"

#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <memory>
#include <vector>

#include "encoding/little_endian.h"
#include "platform/pictures/jpeg_library.h"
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

// libjpeg's way out of an error is a long jump back into ReadJpeg; its
// warnings (data after the picture, a marker out of place) are not fatal,
// as they are not for gdk-pixbuf, and are not printed.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  bool cut_short = false;
};

// The bytes are all there is. Past them the reader finds the picture's end
// marker, as libjpeg's own file reader gives it: a file that lacks only
// that marker reads whole. One whose data stops before its last row makes
// the reader run into that marker, which libjpeg says with a warning: such
// a picture is refused, where libjpeg would make up its missing rows.
struct JpegSource {
  jpeg_source_mgr manager;
  bool ended = false;
};

constexpr JOCTET kEndOfPicture[] = {0xFF, JPEG_EOI};

[[noreturn]] void JpegFailed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->back, 1);
}

void JpegMessage(j_common_ptr info, int level) {
  auto& errors = *reinterpret_cast<JpegErrors*>(info->err);
  const auto& source =
      *reinterpret_cast<JpegSource*>(reinterpret_cast<j_decompress_ptr>(info)->src);
  if (level < 0 && errors.manager.msg_code == JWRN_HIT_MARKER && source.ended)
    errors.cut_short = true;
}

void JpegStart(j_decompress_ptr) {}
boolean JpegRefill(j_decompress_ptr info) {
  auto& source = *reinterpret_cast<JpegSource*>(info->src);
  source.ended = true;
  source.manager.next_input_byte = kEndOfPicture;
  source.manager.bytes_in_buffer = sizeof(kEndOfPicture);
  return TRUE;
}
void JpegSkip(j_decompress_ptr info, long count) {
  jpeg_source_mgr& source = *info->src;
  while (count > static_cast<long>(source.bytes_in_buffer)) {
    count -= static_cast<long>(source.bytes_in_buffer);
    JpegRefill(info);
  }
  if (count <= 0) return;
  source.next_input_byte += count;
  source.bytes_in_buffer -= static_cast<std::size_t>(count);
}
void JpegEnd(j_decompress_ptr) {}

// libjpeg's state for one picture, destroyed on every way out.
struct JpegDecoder {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  JpegSource source{};
  bool created = false;
  ~JpegDecoder() {
    if (created) Jpeg().jpeg_destroy_decompress(&info);
  }
};

// The rows libjpeg gives, in its colour space, as 0xAARRGGBB: grey and RGB
// as they are, CMYK as gdk-pixbuf converts it (Adobe's files store the inks
// inverted).
void PutRow(const jpeg_decompress_struct& info, const JSAMPLE* row, std::uint32_t* out) {
  for (JDIMENSION x = 0; x < info.output_width; ++x) {
    std::uint32_t r = 0, g = 0, b = 0;
    switch (info.out_color_space) {
      case JCS_GRAYSCALE:
        r = g = b = row[x];
        break;
      case JCS_CMYK: {
        const JSAMPLE* p = row + 4 * x;
        const std::uint32_t k = p[3];
        if (info.saw_Adobe_marker) {
          r = k * p[0] / 255;
          g = k * p[1] / 255;
          b = k * p[2] / 255;
        } else {
          r = (255 - k) * (255 - p[0]) / 255;
          g = (255 - k) * (255 - p[1]) / 255;
          b = (255 - k) * (255 - p[2]) / 255;
        }
        break;
      }
      default: {
        const JSAMPLE* p = row + 3 * x;
        r = p[0];
        g = p[1];
        b = p[2];
      }
    }
    out[x] = 0xFF000000u | r << 16 | g << 8 | b;
  }
}

enum class JpegRead { kRead, kRefused, kArithmetic };

// The one frame a long jump returns to: nothing in it that a destructor
// must end lives past the jump.
JpegRead ReadJpeg(std::string_view bytes, JpegDecoder& decoder, report::RgbaImage& image,
                  std::vector<JSAMPLE>& row) {
  jpeg_decompress_struct& info = decoder.info;
  if (setjmp(decoder.errors.back)) return JpegRead::kRefused;
  Jpeg().jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof(info));
  decoder.created = true;
  jpeg_source_mgr& source = decoder.source.manager;
  source.next_input_byte = reinterpret_cast<const JOCTET*>(bytes.data());
  source.bytes_in_buffer = bytes.size();
  source.init_source = JpegStart;
  source.fill_input_buffer = JpegRefill;
  source.skip_input_data = JpegSkip;
  source.resync_to_restart = Jpeg().jpeg_resync_to_restart;
  source.term_source = JpegEnd;
  info.src = &source;
  if (Jpeg().jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return JpegRead::kRefused;
  if (!Fits(info.image_width, info.image_height)) return JpegRead::kRefused;
  // libjpeg's arithmetic decoder reads past a cut without a word: such a
  // rare file is left to gdk-pixbuf, as before.
  if (info.arith_code) return JpegRead::kArithmetic;
  if (info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_YCbCr &&
      info.jpeg_color_space != JCS_RGB && info.jpeg_color_space != JCS_CMYK &&
      info.jpeg_color_space != JCS_YCCK) {
    return JpegRead::kRefused;
  }
  // gdk-pixbuf reads a progressive picture scan by scan without smoothing
  // the blocks in between; its last scan is the whole picture.
  info.do_block_smoothing = FALSE;
  if (!Jpeg().jpeg_start_decompress(&info)) return JpegRead::kRefused;
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.pixels.resize(static_cast<std::size_t>(info.output_width) * info.output_height);
  row.resize(static_cast<std::size_t>(info.output_width) * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPLE* rows[] = {row.data()};
    const JDIMENSION y = info.output_scanline;
    if (Jpeg().jpeg_read_scanlines(&info, rows, 1) != 1) return JpegRead::kRefused;
    PutRow(info, row.data(), image.pixels.data() + static_cast<std::size_t>(y) * info.output_width);
  }
  // What follows the last row is read as gdk-pixbuf reads it: an error
  // there fails the picture.
  Jpeg().jpeg_finish_decompress(&info);
  return decoder.errors.cut_short ? JpegRead::kRefused : JpegRead::kRead;
}

// The picture in `image` when read; a file with arithmetic coding is left
// to gdk-pixbuf.
JpegRead DecodeJpeg(std::string_view bytes, report::RgbaImage& image) {
  JpegDecoder decoder;
  decoder.info.err = Jpeg().jpeg_std_error(&decoder.errors.manager);
  decoder.errors.manager.error_exit = JpegFailed;
  decoder.errors.manager.emit_message = JpegMessage;
  std::vector<JSAMPLE> row;
  return ReadJpeg(bytes, decoder, image, row);
}

}  // namespace

std::optional<report::RgbaImage> DecodeRaster(std::string_view bytes, std::string_view extension) {
  const char* type = LoaderFor(extension);
  if (!type || bytes.empty() || !PlausibleHeader(bytes, type)) return std::nullopt;
  if (std::string_view(type) == "jpeg") {
    report::RgbaImage image{.width = 0, .height = 0, .pixels = {}};
    switch (DecodeJpeg(bytes, image)) {
      case JpegRead::kRead:
        return image;
      case JpegRead::kRefused:
        return std::nullopt;
      case JpegRead::kArithmetic:
        break;
    }
  }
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
