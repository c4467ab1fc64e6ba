#include "platform/pdf/pdf.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/descriptors/descriptors.h"
#include "platform/pdf/pdf_syntax.h"
#include "platform/pdf/truetype.h"

namespace platform {

namespace {

using pdf::AppendGlyphsHex;
using pdf::AppendHex4;
using pdf::AppendInt;
using pdf::AppendName;
using pdf::AppendNumber;
using pdf::AppendRef;
using pdf::AppendTextString;
using pdf::AppendUtf16Hex;
using pdf::Ref;

// PDF points per tenth of a millimetre.
constexpr double kPointsPerTenth = 72.0 / 254.0;

// libdeflate's level 1, chosen by measurement on the sheets' streams (page
// contents and font subsets): slightly smaller files than zlib's fastest
// level in 55-70 % of its instructions. Level 6 makes the files 7-19 %
// smaller for two and a half times the work, which a sheet printed at once
// does not repay.
constexpr int kDeflateLevel = 1;

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

std::string Deflate(std::string_view data) {
  // One per thread, since a compressor may not be shared between threads;
  // made once, not for every stream.
  thread_local const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(kDeflateLevel));
  if (!compressor) throw OutputError("Cannot compress a PDF stream");
  std::string out(libdeflate_zlib_compress_bound(compressor.get(), data.size()), '\0');
  const std::size_t size =
      libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
  if (size == 0) throw OutputError("Cannot compress a PDF stream");
  out.resize(size);
  return out;
}

// A face as the file uses it: the glyphs its text needs.
struct UsedFace {
  struct Objects {
    Ref type0, descendant, descriptor, file, to_unicode;
  };
  const FontFace* face = nullptr;
  std::string resource;                      // F1, F2, ...
  std::map<std::uint16_t, char32_t> glyphs;  // glyph -> the character it shows first
  // The glyphs already in `glyphs`: a run's glyphs are looked up here, and
  // only a new one goes into the map.
  std::vector<bool> seen = std::vector<bool>(1 << 16);
  Objects objects;
};

struct UsedImage {
  const report::Picture* picture = nullptr;
  std::string resource;  // Im1, Im2, ...
  Ref object;
  std::optional<Ref> mask;  // the alpha channel of a picture that is not opaque
};

const void* PictureKey(const report::Picture& picture) {
  if (picture.mono()) return picture.mono();
  return picture.rgba();
}

bool HasTransparency(const report::RgbaImage& image) {
  return std::any_of(image.pixels.begin(), image.pixels.end(),
                     [](std::uint32_t p) { return (p >> 24) != 0xFF; });
}

class Writer {
 public:
  Writer(const report::Document& document, const std::optional<Placement>& placement)
      : document_(document), placement_(placement) {}

  std::string Write() {
    if (document_.pages.empty()) throw OutputError("The document has no page");
    CollectResources();
    for (std::size_t i = 0; i < document_.pages.size(); ++i) {
      pages_.push_back({NewObject(), NewObject()});
    }
    out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    WriteCatalog();
    for (const UsedFace* face : InFirstUse(faces_)) WriteFont(*face);
    for (const UsedImage* image : InFirstUse(images_)) WriteImage(*image);
    for (std::size_t i = 0; i < document_.pages.size(); ++i) WritePage(i);
    WriteTrailer();
    return std::move(out_);
  }

 private:
  struct PageObjects {
    Ref page, content;
  };

  Ref NewObject() {
    offsets_.push_back(0);
    return Ref{static_cast<int>(offsets_.size()) - 1};
  }

  void CollectResources() {
    for (const report::Page& page : document_.pages) {
      for (const report::PageItem& item : page.items()) {
        if (const auto* text = std::get_if<report::TextRun>(&item)) {
          UsedFace& used = FaceFor(*text);
          // Each glyph reads as the first character it was drawn for.
          for (const report::Glyph& glyph : text->glyphs) {
            if (used.seen[glyph.id]) continue;
            used.seen[glyph.id] = true;
            used.glyphs.emplace(glyph.id, glyph.c);
          }
        } else if (const auto* image = std::get_if<report::ImageItem>(&item)) {
          if (image->picture.empty()) continue;
          auto [it, added] = images_.try_emplace(PictureKey(image->picture));
          if (!added) continue;
          UsedImage& used = it->second;
          used.picture = &image->picture;
          used.resource = "Im" + std::to_string(images_.size());
          used.object = NewObject();
          const report::RgbaImage* rgba = image->picture.rgba();
          if (rgba && HasTransparency(*rgba)) used.mask = NewObject();
        }
      }
    }
  }

  // Faces and images are looked up by address, but written in the order the
  // pages first use them (their object numbers), so that the same document
  // always gives the same bytes.
  template <typename Used>
  static std::vector<const Used*> InFirstUse(const std::map<const void*, Used>& used) {
    std::vector<const Used*> order;
    for (const auto& [key, value] : used) order.push_back(&value);
    std::sort(order.begin(), order.end(),
              [](const Used* a, const Used* b) { return FirstObject(*a) < FirstObject(*b); });
    return order;
  }
  static Ref FirstObject(const UsedFace& face) { return face.objects.type0; }
  static Ref FirstObject(const UsedImage& image) { return image.object; }

  UsedFace& FaceFor(const report::TextRun& run) {
    auto [it, added] = faces_.try_emplace(run.face);
    if (added) {
      it->second.face = &FontFace::Of(run);
      it->second.resource = "F" + std::to_string(faces_.size());
      // Braces number them in order.
      it->second.objects = {NewObject(), NewObject(), NewObject(), NewObject(), NewObject()};
    }
    return it->second;
  }

  void BeginObject(Ref ref) {
    offsets_.at(static_cast<std::size_t>(ref.number)) = out_.size();
    AppendInt(out_, ref.number);
    out_ += " 0 obj\n";
  }
  void EndObject() { out_ += "\nendobj\n"; }

  // A stream object; `dictionary` holds the entries besides the length.
  void WriteStream(Ref ref, const std::string& dictionary, std::string_view data) {
    const std::string packed = Deflate(data);
    BeginObject(ref);
    out_ += "<<" + dictionary + "/Filter/FlateDecode/Length ";
    AppendInt(out_, static_cast<long long>(packed.size()));
    out_ += ">>\nstream\n";
    out_ += packed;
    out_ += "\nendstream";
    EndObject();
  }

  // Entries of a dictionary: /Name ref for each of `used`.
  template <typename Used>
  void AppendResourceRefs(const std::map<const void*, Used>& used) {
    for (const Used* u : InFirstUse(used)) {
      AppendName(out_, u->resource);
      out_ += ' ';
      AppendRef(out_, FirstObject(*u));
    }
  }

  void WriteCatalog() {
    BeginObject(catalog_);
    out_ += "<</Type/Catalog/Pages ";
    AppendRef(out_, page_tree_);
    out_ += ">>";
    EndObject();

    BeginObject(page_tree_);
    out_ += "<</Type/Pages/Kids[";
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      if (i > 0) out_ += ' ';
      AppendRef(out_, pages_[i].page);
    }
    out_ += "]/Count ";
    AppendInt(out_, static_cast<long long>(pages_.size()));
    out_ += ">>";
    EndObject();

    BeginObject(info_);
    out_ += "<</Title";
    AppendTextString(out_, document_.title);
    out_ += "/Creator(danfe)/Producer(danfe)>>";
    EndObject();

    BeginObject(resources_);
    out_ += "<</ProcSet[/PDF/Text/ImageB/ImageC]";
    if (!faces_.empty()) {
      out_ += "/Font<<";
      AppendResourceRefs(faces_);
      out_ += ">>";
    }
    if (!images_.empty()) {
      out_ += "/XObject<<";
      AppendResourceRefs(images_);
      out_ += ">>";
    }
    out_ += ">>";
    EndObject();
  }

  // Six capital letters that name the subset, the same for the same glyphs.
  static std::string SubsetTag(const UsedFace& used) {
    std::uint32_t hash = 2166136261u;
    for (const auto& [glyph, code] : used.glyphs) hash = (hash ^ glyph) * 16777619u;
    std::string tag(6, 'A');
    for (char& c : tag) {
      c = static_cast<char>('A' + hash % 26);
      hash /= 26;
    }
    return tag;
  }

  void WriteFont(const UsedFace& used) {
    const TrueTypeFont& font = used.face->font;
    const double to_thousandths = 1000.0 / font.units_per_em();
    std::string name;
    AppendName(name, SubsetTag(used) + "+" + font.postscript_name());
    const UsedFace::Objects& objects = used.objects;

    BeginObject(objects.type0);
    out_ += "<</Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding/Identity-H/DescendantFonts[";
    AppendRef(out_, objects.descendant);
    out_ += "]/ToUnicode ";
    AppendRef(out_, objects.to_unicode);
    out_ += ">>";
    EndObject();

    BeginObject(objects.descendant);
    out_ += "<</Type/Font/Subtype/CIDFontType2/BaseFont" + name +
            "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
    AppendRef(out_, objects.descriptor);
    out_ += "/CIDToGIDMap/Identity/DW 0/W[";
    for (const auto& [glyph, code] : used.glyphs) {
      AppendInt(out_, glyph);
      out_ += '[';
      AppendNumber(out_, font.Advance(glyph) * to_thousandths);
      out_ += ']';
    }
    out_ += "]>>";
    EndObject();

    BeginObject(objects.descriptor);
    out_ += "<</Type/FontDescriptor/FontName" + name + "/Flags 34/FontBBox[";
    const std::array<int, 4> box = font.bbox();
    for (std::size_t i = 0; i < box.size(); ++i) {
      if (i > 0) out_ += ' ';
      AppendNumber(out_, box[i] * to_thousandths);
    }
    out_ += "]/ItalicAngle ";
    AppendNumber(out_, font.italic_angle());
    out_ += "/Ascent ";
    AppendNumber(out_, font.ascent() * to_thousandths);
    out_ += "/Descent ";
    AppendNumber(out_, -font.descent() * to_thousandths);
    out_ += "/CapHeight ";
    AppendNumber(out_, font.cap_height() * to_thousandths);
    out_ += "/StemV 80/FontFile2 ";
    AppendRef(out_, objects.file);
    out_ += ">>";
    EndObject();

    std::vector<std::uint16_t> glyphs;
    for (const auto& [glyph, code] : used.glyphs) glyphs.push_back(glyph);
    const std::string subset = font.Subset(glyphs);
    std::string dictionary = "/Length1 ";
    AppendInt(dictionary, static_cast<long long>(subset.size()));
    WriteStream(objects.file, dictionary, subset);

    WriteStream(objects.to_unicode, "", ToUnicode(used));
  }

  static std::string ToUnicode(const UsedFace& used) {
    std::string cmap =
        "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
        "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    std::vector<std::pair<std::uint16_t, char32_t>> entries(used.glyphs.begin(), used.glyphs.end());
    // At most 100 entries per block.
    for (std::size_t start = 0; start < entries.size(); start += 100) {
      const std::size_t end = std::min(entries.size(), start + 100);
      AppendInt(cmap, static_cast<long long>(end - start));
      cmap += " beginbfchar\n";
      for (std::size_t i = start; i < end; ++i) {
        cmap += '<';
        AppendHex4(cmap, entries[i].first);
        cmap += "><";
        AppendUtf16Hex(cmap, entries[i].second);
        cmap += ">\n";
      }
      cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return cmap;
  }

  static std::string ImageDictionary(int width, int height, std::string_view color) {
    std::string dictionary = "/Type/XObject/Subtype/Image/Width ";
    AppendInt(dictionary, width);
    dictionary += "/Height ";
    AppendInt(dictionary, height);
    dictionary += color;
    return dictionary;
  }

  void WriteImage(const UsedImage& used) {
    const report::Picture& picture = *used.picture;
    if (const report::MonoBitmap* mono = picture.mono()) {
      // A set bit is black.
      const std::size_t row = (static_cast<std::size_t>(mono->width()) + 7) / 8;
      std::string bits;
      bits.reserve(row * static_cast<std::size_t>(mono->height()));
      for (int y = 0; y < mono->height(); ++y) {
        bits.append(reinterpret_cast<const char*>(mono->row(y)), row);
      }
      WriteStream(used.object,
                  ImageDictionary(mono->width(), mono->height(),
                                  "/ColorSpace/DeviceGray/BitsPerComponent 1/Decode[1 0]"),
                  bits);
      return;
    }
    const report::RgbaImage& rgba = *picture.rgba();
    std::string dictionary =
        ImageDictionary(rgba.width, rgba.height, "/ColorSpace/DeviceRGB/BitsPerComponent 8");
    if (used.mask) {
      dictionary += "/SMask ";
      AppendRef(dictionary, *used.mask);
    }
    std::string rgb;
    rgb.reserve(rgba.pixels.size() * 3);
    for (const std::uint32_t p : rgba.pixels) {
      rgb += static_cast<char>((p >> 16) & 0xFF);
      rgb += static_cast<char>((p >> 8) & 0xFF);
      rgb += static_cast<char>(p & 0xFF);
    }
    WriteStream(used.object, dictionary, rgb);
    if (!used.mask) return;
    std::string alpha;
    alpha.reserve(rgba.pixels.size());
    for (const std::uint32_t p : rgba.pixels) alpha += static_cast<char>(p >> 24);
    WriteStream(
        *used.mask,
        ImageDictionary(rgba.width, rgba.height, "/ColorSpace/DeviceGray/BitsPerComponent 8"),
        alpha);
  }

  void WritePage(std::size_t index) {
    BeginObject(pages_[index].page);
    out_ += "<</Type/Page/Parent ";
    AppendRef(out_, page_tree_);
    out_ += "/MediaBox[0 0 ";
    AppendNumber(out_, sheet_width().value() * kPointsPerTenth);
    out_ += ' ';
    AppendNumber(out_, sheet_height().value() * kPointsPerTenth);
    out_ += "]/Resources ";
    AppendRef(out_, resources_);
    out_ += "/Contents ";
    AppendRef(out_, pages_[index].content);
    out_ += ">>";
    EndObject();
    WriteStream(pages_[index].content, "", Content(document_.pages[index]));
  }

  report::Tenths sheet_width() const {
    return placement_ ? placement_->sheet_width : document_.page_width;
  }
  report::Tenths sheet_height() const {
    return placement_ ? placement_->sheet_height : document_.page_height;
  }

  // The page's display list in tenths of a millimetre from the top-left
  // corner: one transform turns it into PDF's points from the bottom left,
  // and a placement's matrix puts the page where it goes on the sheet.
  std::string Content(const report::Page& page) const {
    ContentWriter content(*this);
    content.Begin(sheet_height().value() * kPointsPerTenth);
    if (placement_) content.Place(*placement_);
    for (const report::PageItem& item : page.items()) std::visit(content, item);
    return content.Finish();
  }

  class ContentWriter {
   public:
    explicit ContentWriter(const Writer& writer) : writer_(writer) {}

    void Begin(double page_height_points) {
      AppendNumber(s_, kPointsPerTenth, 8);
      s_ += " 0 0 ";
      AppendNumber(s_, -kPointsPerTenth, 8);
      s_ += " 0 ";
      AppendNumber(s_, page_height_points, 8);
      s_ += " cm 0 w 0 J 0 j\n";
    }
    void Place(const Placement& placement) {
      AppendNumber(s_, placement.scale, 8);
      s_ += " 0 0 ";
      AppendNumber(s_, placement.scale, 8);
      s_ += ' ';
      Point(placement.dx.value(), placement.dy.value());
      s_ += " cm\n";
    }
    std::string Finish() {
      LeaveText();
      return std::move(s_);
    }

    void operator()(const report::FillRect& f) {
      LeaveText();
      SetFill(f.color);
      Rect(f.box);
      s_ += " re f\n";
    }
    void operator()(const report::StrokeRect& r) {
      LeaveText();
      SetDash(r.pen);
      Rect(r.box);
      s_ += " re S\n";
    }
    void operator()(const report::Line& l) {
      LeaveText();
      SetDash(l.pen);
      Point(l.x1.value(), l.y1.value());
      s_ += " m ";
      Point(l.x2.value(), l.y2.value());
      s_ += " l S\n";
    }
    void operator()(const report::TextRun& t) {
      if (t.glyphs.empty()) return;
      if (!in_text_) {
        SetFill(report::kBlack);
        s_ += "BT\n";
        in_text_ = true;
      }
      const double size = t.font.size * 254.0 / 72.0;
      if (t.face != face_ || size != size_) {
        AppendName(s_, writer_.faces_.at(t.face).resource);
        s_ += ' ';
        AppendNumber(s_, size, 6);
        s_ += " Tf\n";
        face_ = t.face;
        size_ = size;
      }
      // A condensed word keeps its glyphs in one run, narrowed by the text's
      // horizontal scaling, so it stays one word for a reader.
      if (t.horizontal_scale != horizontal_scale_) {
        AppendNumber(s_, t.horizontal_scale * 100, 6);
        s_ += " Tz\n";
        horizontal_scale_ = t.horizontal_scale;
      }
      // Glyphs advance by the font's own widths, the ones the layout
      // measured: the text lands where the layout put it.
      s_ += "1 0 0 -1 ";
      Point(t.x.value(), t.baseline.value());
      s_ += " Tm<";
      AppendGlyphsHex(s_, t.glyphs);
      s_ += ">Tj\n";
    }
    void operator()(const report::ImageItem& i) {
      LeaveText();
      if (i.picture.empty()) return;
      s_ += "q ";
      Rect(i.clip);
      s_ += " re W n ";
      AppendNumber(s_, i.dest.width.value());
      s_ += " 0 0 ";
      AppendNumber(s_, -i.dest.height.value());
      s_ += ' ';
      Point(i.dest.left.value(), i.dest.bottom().value());
      s_ += " cm";
      AppendName(s_, writer_.images_.at(PictureKey(i.picture)).resource);
      s_ += " Do Q\n";
    }

   private:
    void LeaveText() {
      if (!in_text_) return;
      s_ += "ET\n";
      in_text_ = false;
    }
    void Point(double x, double y) {
      AppendNumber(s_, x);
      s_ += ' ';
      AppendNumber(s_, y);
    }
    void Rect(const report::Box& b) {
      Point(b.left.value(), b.top.value());
      s_ += ' ';
      Point(b.width.value(), b.height.value());
    }
    void SetFill(report::Rgb color) {
      if (color == fill_) return;
      fill_ = color;
      AppendNumber(s_, color.r / 255.0);
      s_ += ' ';
      AppendNumber(s_, color.g / 255.0);
      s_ += ' ';
      AppendNumber(s_, color.b / 255.0);
      s_ += " rg\n";
    }
    // The pen's pattern in the page's units, tenths of a millimetre.
    void SetDash(report::PenStyle pen) {
      if (pen == dash_) return;
      dash_ = pen;
      s_ += '[';
      const char* separator = "";
      for (const report::Tenths length : report::DashPattern(pen)) {
        s_ += separator;
        AppendNumber(s_, length.value());
        separator = " ";
      }
      s_ += "]0 d\n";
    }

    const Writer& writer_;
    std::string s_;
    bool in_text_ = false;
    const report::GlyphFace* face_ = nullptr;
    double size_ = 0;
    double horizontal_scale_ = 1;  // a page starts at 100 Tz
    report::Rgb fill_ = report::kBlack;
    report::PenStyle dash_ = report::PenStyle::kSolid;
  };

  void WriteTrailer() {
    const std::size_t xref = out_.size();
    out_ += "xref\n0 ";
    AppendInt(out_, static_cast<long long>(offsets_.size()));
    out_ += "\n0000000000 65535 f \n";
    for (std::size_t i = 1; i < offsets_.size(); ++i) {
      // Ten digits, zero-padded.
      const std::size_t at = out_.size();
      out_ += "0000000000 00000 n \n";
      std::string digits;
      AppendInt(digits, static_cast<long long>(offsets_[i]));
      out_.replace(at + 10 - digits.size(), digits.size(), digits);
    }
    out_ += "trailer\n<</Size ";
    AppendInt(out_, static_cast<long long>(offsets_.size()));
    out_ += "/Root ";
    AppendRef(out_, catalog_);
    out_ += "/Info ";
    AppendRef(out_, info_);
    out_ += ">>\nstartxref\n";
    AppendInt(out_, static_cast<long long>(xref));
    out_ += "\n%%EOF\n";
  }

  const report::Document& document_;
  const std::optional<Placement> placement_;
  // Object 0 is the free head of the cross-reference table; the four
  // document-wide objects come first.
  std::vector<std::size_t> offsets_{0};
  const Ref catalog_ = NewObject();
  const Ref page_tree_ = NewObject();
  const Ref info_ = NewObject();
  const Ref resources_ = NewObject();  // shared by every page
  std::map<const void*, UsedFace> faces_;
  std::map<const void*, UsedImage> images_;
  std::vector<PageObjects> pages_;
  std::string out_;
};

}  // namespace

std::optional<report::Box> InkBox(const report::Document& document) {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool any = false;
  const auto add = [&](double x0, double y0, double x1, double y1) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    left = any ? std::min(left, x0) : x0;
    top = any ? std::min(top, y0) : y0;
    right = any ? std::max(right, x1) : x1;
    bottom = any ? std::max(bottom, y1) : y1;
    any = true;
  };
  const auto inside = [&](double x0, double y0, double x1, double y1) {
    return any && x0 >= left && y0 >= top && x1 <= right && y1 <= bottom;
  };
  const auto add_box = [&](const report::Box& b) {
    add(b.left.value(), b.top.value(), b.right().value(), b.bottom().value());
  };
  const auto shapes = [&](const auto& item) {
    using T = std::decay_t<decltype(item)>;
    if constexpr (std::is_same_v<T, report::FillRect>) {
      if (item.color != report::kWhite) add_box(item.box);
    } else if constexpr (std::is_same_v<T, report::StrokeRect>) {
      add_box(item.box);
    } else if constexpr (std::is_same_v<T, report::Line>) {
      add(item.x1.value(), item.y1.value(), item.x2.value(), item.y2.value());
    } else if constexpr (std::is_same_v<T, report::ImageItem>) {
      if (item.picture.empty()) return;
      const double x0 = std::max(item.dest.left.value(), item.clip.left.value());
      const double y0 = std::max(item.dest.top.value(), item.clip.top.value());
      const double x1 = std::min(item.dest.right().value(), item.clip.right().value());
      const double y1 = std::min(item.dest.bottom().value(), item.clip.bottom().value());
      if (x0 < x1 && y0 < y1) add(x0, y0, x1, y1);
    }
  };
  const auto text = [&](const report::TextRun& run) {
    if (run.glyphs.empty()) return;
    // The glyphs as the content stream sets them: from x on the baseline,
    // each advanced by its width, all narrowed by the horizontal scaling.
    const TrueTypeFont& font = FontFace::Of(run).font;
    const double unit = run.font.size * 254.0 / 72.0 / font.units_per_em();
    const double across = unit * run.horizontal_scale;
    const double x = run.x.value();
    const double baseline = run.baseline.value();
    // Most text lies well inside the frames: a run whose every glyph, by
    // the font's box of all its glyphs, stays inside what is already known
    // adds nothing, and its glyphs need no look.
    const std::array<int, 4> all = font.bbox();
    if (inside(x + all[0] * across, baseline - all[3] * unit,
               x + run.width.value() + std::max(all[2], 0) * across, baseline - all[1] * unit))
      return;
    double pen = x;
    for (const report::Glyph& glyph : run.glyphs) {
      if (const auto box = font.OutlineBox(glyph.id)) {
        add(pen + (*box)[0] * across, baseline - (*box)[3] * unit, pen + (*box)[2] * across,
            baseline - (*box)[1] * unit);
      }
      pen += font.Advance(glyph.id) * across;
    }
  };
  // The frames first, then the text, most of which lies inside them.
  for (const report::Page& page : document.pages)
    for (const report::PageItem& item : page.items()) std::visit(shapes, item);
  for (const report::Page& page : document.pages)
    for (const report::PageItem& item : page.items())
      if (const auto* run = std::get_if<report::TextRun>(&item)) text(*run);
  if (!any) return std::nullopt;
  return report::Box{report::Tenths(left), report::Tenths(top), report::Tenths(right - left),
                     report::Tenths(bottom - top)};
}

std::string PdfBytes(const report::Document& document, const std::optional<Placement>& placement) {
  return Writer(document, placement).Write();
}

PdfFileError::PdfFileError(std::string path, int error_number)
    : OutputError("Cannot write the PDF file " + path +
                  (error_number ? std::string(": ") + std::strerror(error_number) : "")),
      path_(std::move(path)),
      error_number_(error_number) {}

void WritePdfFile(const report::Document& document, const std::string& path) {
  auto fail = [&](int error_number) { throw PdfFileError(path, error_number); };
  const std::filesystem::path target(path);
  if (target.filename().empty()) fail(EISDIR);
  // The whole file is made before anything touches the folder.
  const std::string bytes = PdfBytes(document);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) fail(errno);
  // mkstemp makes the file private; a PDF gets the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  // Written through the descriptor mkstemp opened: the name is never opened
  // again, so nobody can swap a link in for it in a shared folder. The bytes
  // reach the disk before the name points at them.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int error = errno;
  if (::close(fd) != 0 || !written) {
    ::unlink(temporary.c_str());
    fail(written ? 0 : error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int rename_error = errno;
    ::unlink(temporary.c_str());
    fail(rename_error);
  }
}

}  // namespace platform
