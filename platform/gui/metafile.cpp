/*
 * Converts Windows metafiles to SVG text. WmfToSvg first checks the header against the file's
 * size, then runs libwmf's SVG backend and refuses pictures whose display size is zero or larger
 * than max_side. EmfToSvg hands the bytes to emf2svg. Each works on a mutable copy of the input,
 * whose pointer is what the library receives, frees the library's output buffer itself and returns
 * nullopt when any step fails.
 */
#include "platform/gui/metafile.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

std::uint32_t Le32(std::string_view bytes, size_t at) {
  std::uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i)
    v |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

// libwmf allocates a buffer of the header's largest-record size, in 16-bit
// words, before it reads any record. No record is larger than the file, so a
// header that claims more is refused instead of allocated.
bool PlausibleWmfHeader(std::string_view bytes) {
  // When the first four bytes hold that value, 22 bytes precede the standard header, which must be
  // 18 bytes long. Example: in a 100-byte file, a field of 60 at header + 12 means 120 bytes and
  // is refused; 50 means 100 and passes.
  const size_t header = bytes.size() >= 4 && Le32(bytes, 0) == 0x9AC6CDD7 ? 22 : 0;
  if (bytes.size() < header + 18) return false;
  return std::uint64_t{Le32(bytes, header + 12)} * 2 <= bytes.size();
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
    // An api left behind by a failed create is destroyed as well.
    if (api) wmf_api_destroy(api);
    return std::nullopt;
  }
  std::string data(bytes);
  std::optional<std::string> svg_text;
  wmfD_Rect bbox{};
  unsigned int width = 0;
  unsigned int height = 0;
  // The steps run in order, each only if the one before succeeded: open from memory, scan for the
  // bounding box, size at 96 dpi. A zero side or a side above max_side skips playing, and the
  // result stays empty.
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
    // The stream is destroyed even when play failed, which hands back its buffer so it can be
    // freed. Only a successful play yields text.
    wmf_stream_destroy(api, svg->out, &out, &length);
    if (played && out) svg_text = std::string(out, length);
    if (out) wmf_free(api, out);
  }
  wmf_api_destroy(api);
  return svg_text;
}

std::optional<std::string> EmfToSvg(std::string_view bytes) {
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
