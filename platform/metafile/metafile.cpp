#include "platform/metafile/metafile.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdint>
#include <cstdlib>

#include "encoding/little_endian.h"

namespace platform {
namespace {

using encoding::Le16;
using encoding::Le32;

// libwmf allocates a buffer of the header's largest-record size, in 16-bit
// words, before it reads any record. No record is larger than the file, so a
// header that claims more is refused instead of allocated.
bool PlausibleWmfHeader(std::string_view bytes) {
  const size_t header = bytes.size() >= 4 && Le32(bytes, 0) == 0x9AC6CDD7 ? 22 : 0;
  if (bytes.size() < header + 18) return false;
  return std::uint64_t{Le32(bytes, header + 12)} * 2 <= bytes.size();
}

// What emf2svg trusts before it checks anything. Every record lies within
// the file. The header is an EMF header, and its description (two UTF-16
// strings) lies within it; the library reads the first string up to its
// terminating zero, then as many characters as the whole description has
// from the end of that first string, so that read must lie within the file
// too. Anything else a hostile record does stays in the helper process.
bool PlausibleEmf(std::string_view bytes) {
  constexpr std::uint32_t kHeader = 1;
  constexpr std::uint32_t kEof = 14;
  constexpr size_t kHeaderSize = 88;
  constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
  if (bytes.size() < kHeaderSize || Le32(bytes, 0) != kHeader) return false;
  const std::uint64_t header_size = Le32(bytes, 4);
  if (header_size < kHeaderSize || header_size > bytes.size() || Le32(bytes, 40) != kSignature) {
    return false;
  }
  const std::uint64_t characters = Le32(bytes, 60);
  const std::uint64_t offset = Le32(bytes, 64);
  if (offset != 0) {
    if (offset < kHeaderSize || offset % 2 != 0 || offset + 2 * characters > header_size) {
      return false;
    }
    std::uint64_t first_end = offset;
    while (first_end + 2 <= bytes.size() && Le16(bytes, first_end) != 0) first_end += 2;
    if (first_end + 2 > bytes.size()) return false;
    const std::uint64_t second_start = first_end + 2;
    if (second_start + 2 * characters > bytes.size()) return false;
  }
  for (std::uint64_t at = 0; at < bytes.size();) {
    if (bytes.size() - at < 8) return false;
    const std::uint64_t size = Le32(bytes, at + 4);
    if (size < 8 || size % 4 != 0 || size > bytes.size() - at) return false;
    if (Le32(bytes, at) == kEof) break;
    at += size;
  }
  return true;
}

}  // namespace

std::optional<std::string> WmfToSvg(std::string_view bytes, unsigned max_side) {
  if (!PlausibleWmfHeader(bytes)) return std::nullopt;
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf_svg_function;
  // Its own error reports would reach standard error beside the program's message.
  if (wmf_api_create(
          &api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG,
          &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    return std::nullopt;
  }
  std::string data(bytes);
  std::optional<std::string> svg_text;
  wmfD_Rect bbox{};
  unsigned int width = 0;
  unsigned int height = 0;
  if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()),
                   static_cast<long>(data.size())) == wmf_E_None &&
      wmf_scan(api, 0, &bbox) == wmf_E_None &&
      wmf_display_size(api, &width, &height, 96, 96) == wmf_E_None && width > 0 && height > 0 &&
      width <= max_side && height <= max_side) {
    wmf_svg_t* svg = WMF_SVG_GetData(api);
    svg->out = wmf_stream_create(api, nullptr);
    static char description[] = "logo";
    svg->Description = description;
    svg->bbox = bbox;
    svg->width = width;
    svg->height = height;
    const bool played = wmf_play(api, 0, &bbox) == wmf_E_None;
    char* out = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api, svg->out, &out, &length);
    if (played && out) svg_text = std::string(out, length);
    if (out) wmf_free(api, out);
  }
  wmf_api_destroy(api);
  return svg_text;
}

std::optional<std::string> EmfToSvg(std::string_view bytes) {
  if (!PlausibleEmf(bytes)) return std::nullopt;
  std::string data(bytes);
  generatorOptions options{};
  static char no_namespace[] = "";
  options.nameSpace = no_namespace;
  options.svgDelimiter = true;
  options.emfplus = true;
  char* out = nullptr;
  size_t length = 0;
  const int ok = emf2svg(data.data(), data.size(), &out, &length, &options);
  std::optional<std::string> svg_text;
  if (ok && out) svg_text = std::string(out, length);
  std::free(out);
  return svg_text;
}

}  // namespace platform
