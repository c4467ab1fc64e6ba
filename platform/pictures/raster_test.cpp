#include "platform/pictures/raster.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/pictures/jpeg_library.h"

namespace platform {
namespace {

// How a JPEG file may be made: the colour space it stores, the sampling of
// its first component, progressive scans, restart markers, arithmetic
// coding, odd sizes.
struct JpegKind {
  const char* name;
  J_COLOR_SPACE input;   // of the pixels handed to the encoder
  J_COLOR_SPACE stored;  // in the file
  int h_sampling = 2;
  int v_sampling = 2;
  bool progressive = false;
  unsigned restart = 0;
  bool arithmetic = false;
  int width = 37;
  int height = 23;
};

std::string EncodeJpeg(const JpegKind& kind) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kind.width;
  c.image_height = kind.height;
  c.input_components = kind.input == JCS_GRAYSCALE ? 1 : kind.input == JCS_CMYK ? 4 : 3;
  c.in_color_space = kind.input;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, kind.stored);
  c.comp_info[0].h_samp_factor = kind.h_sampling;
  c.comp_info[0].v_samp_factor = kind.v_sampling;
  if (kind.progressive) jpeg_simple_progression(&c);
  c.restart_interval = kind.restart;
  c.arith_code = kind.arithmetic;
  jpeg_set_quality(&c, 80, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(kind.width) * c.input_components);
  while (c.next_scanline < c.image_height) {
    const unsigned y = c.next_scanline;
    for (int x = 0; x < kind.width; ++x) {
      for (int i = 0; i < c.input_components; ++i) {
        // Gradients with sharp edges, different in every channel.
        const unsigned v = i == 0   ? x * 255 / kind.width
                           : i == 1 ? y * 255 / kind.height
                           : i == 2 ? ((x / 4 + y / 3) % 2) * 200 + 20
                                    : (x + 2 * y) * 3 % 256;
        row[static_cast<std::size_t>(x) * c.input_components + i] = static_cast<JSAMPLE>(v);
      }
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  jpeg_destroy_compress(&c);
  return bytes;
}

// The picture as gdk-pixbuf's own JPEG reader gives it, as 0xAARRGGBB;
// none when it refuses the bytes.
std::optional<std::vector<std::uint32_t>> GdkPixbufPixels(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
  bool whole = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()),
                                       bytes.size(), nullptr);
  whole = gdk_pixbuf_loader_close(loader, nullptr) && whole;
  GdkPixbuf* pixbuf = whole ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  std::optional<std::vector<std::uint32_t>> pixels;
  if (pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    pixels.emplace();
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const guchar* p = data + y * stride + x * channels;
        const std::uint32_t a = channels == 4 ? p[3] : 0xFF;
        pixels->push_back(a << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
      }
    }
  }
  g_object_unref(loader);
  return pixels;
}

// JPEG logos are read by libjpeg directly, without gdk-pixbuf: every kind
// of file reads to the very pixels gdk-pixbuf gave. A file that lacks only
// its end marker reads whole (gdk-pixbuf left its last rows undecoded); one
// whose data stops early is refused (gdk-pixbuf gave a picture whose
// missing rows held whatever its memory held). Arithmetic coding, which
// libjpeg reads past a cut without a word, stays with gdk-pixbuf.
TEST(Jpeg, ReadsAsGdkPixbufReads) {
  const JpegKind kinds[] = {
      {.name = "YCbCr 4:2:0", .input = JCS_RGB, .stored = JCS_YCbCr},
      {.name = "YCbCr 4:4:4",
       .input = JCS_RGB,
       .stored = JCS_YCbCr,
       .h_sampling = 1,
       .v_sampling = 1},
      {.name = "YCbCr 4:2:2", .input = JCS_RGB, .stored = JCS_YCbCr, .v_sampling = 1},
      {.name = "progressive", .input = JCS_RGB, .stored = JCS_YCbCr, .progressive = true},
      {.name = "restart markers", .input = JCS_RGB, .stored = JCS_YCbCr, .restart = 1},
      {.name = "arithmetic", .input = JCS_RGB, .stored = JCS_YCbCr, .arithmetic = true},
      {.name = "grey",
       .input = JCS_GRAYSCALE,
       .stored = JCS_GRAYSCALE,
       .h_sampling = 1,
       .v_sampling = 1},
      {.name = "grey progressive",
       .input = JCS_GRAYSCALE,
       .stored = JCS_GRAYSCALE,
       .h_sampling = 1,
       .v_sampling = 1,
       .progressive = true},
      {.name = "RGB stored as RGB",
       .input = JCS_RGB,
       .stored = JCS_RGB,
       .h_sampling = 1,
       .v_sampling = 1},
      {.name = "CMYK (Adobe)",
       .input = JCS_CMYK,
       .stored = JCS_CMYK,
       .h_sampling = 1,
       .v_sampling = 1},
      {.name = "YCCK (Adobe)", .input = JCS_CMYK, .stored = JCS_YCCK},
      {.name = "one pixel", .input = JCS_RGB, .stored = JCS_YCbCr, .width = 1, .height = 1},
      {.name = "wide strip", .input = JCS_RGB, .stored = JCS_YCbCr, .width = 1500, .height = 9},
  };
  for (const JpegKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string file = EncodeJpeg(kind);
    const std::optional<std::vector<std::uint32_t>> expected = GdkPixbufPixels(file);
    ASSERT_TRUE(expected.has_value());
    std::vector<std::string> whole = {file};
    // gdk-pixbuf reads arithmetic coding, as before.
    if (!kind.arithmetic) whole.push_back(file.substr(0, file.size() - 2));
    for (const std::string& bytes : whole) {
      const std::optional<report::RgbaImage> read = DecodeRaster(bytes, "jpg");
      ASSERT_TRUE(read.has_value()) << bytes.size() << " of " << file.size() << " bytes";
      EXPECT_EQ(read->width, kind.width);
      EXPECT_EQ(read->height, kind.height);
      EXPECT_TRUE(read->pixels == *expected) << bytes.size() << " of " << file.size() << " bytes";
    }
    if (kind.arithmetic) continue;
    for (const std::size_t cut : {file.size() * 2 / 3, file.size() / 3, std::size_t{2}}) {
      EXPECT_FALSE(DecodeRaster(file.substr(0, cut), "jpg").has_value())
          << cut << " of " << file.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace platform
