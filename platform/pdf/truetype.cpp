/*
 * Reads TrueType font files, answers glyph and metric queries from them, and builds subset files
 * for PDF embedding; it also resolves layout fonts to files and cached faces. Load maps a file and
 * Parse takes bytes, and both hand them to FromBytes. FromBytes checks the table directory through
 * the bounds-checked Span reader and fills a shared Tables record with per-glyph advances, glyph
 * offsets and the chosen character map subtable. GlyphFor, Advance, OutlineBox and Subset then
 * read only that record and the kept bytes, so copies of a font share both. FontFilePath finds a
 * file by family and weight, FontFaceOf loads and caches one face per name and weight under a
 * mutex, and FontFileMetrics scales a face's advances to the requested size.
 */
#include "platform/pdf/truetype.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

#include "encoding/ascii.h"
#include "encoding/utf8.h"
#include "platform/pdf/fontconfig_library.h"

namespace platform {

namespace {

// Spells a four-byte tag as text, high byte first, for error messages; Tag("glyf") turns back into
// "glyf".
std::string TagName(std::uint32_t tag) {
  std::string name;
  for (int shift = 24; shift >= 0; shift -= 8) name += static_cast<char>((tag >> shift) & 0xFF);
  return name;
}

// Reads exactly four characters, so a name such as "cvt " must carry its trailing space.
constexpr std::uint32_t Tag(std::string_view name) {
  return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint32_t(std::uint8_t(name[1])) << 16 |
         std::uint32_t(std::uint8_t(name[2])) << 8 | std::uint32_t(std::uint8_t(name[3]));
}

// A bounds-checked big-endian view of part of the file; every read outside
// it throws, naming the part, so a cut or hostile file never reads beyond
// its bytes.
class Span {
 public:
  Span() = default;
  Span(std::string_view bytes, std::string what) : bytes_(bytes), what_(std::move(what)) {}

  std::size_t size() const { return bytes_.size(); }
  std::string_view bytes() const { return bytes_; }
  const std::string& what() const { return what_; }

  // Compares count with the bytes left after offset rather than adding offset and count, so huge
  // values read from the file cannot wrap around and pass; with 10 bytes, offset 8 and count 4
  // throw because 4 > 2.
  void Need(std::size_t offset, std::size_t count) const {
    if (offset > bytes_.size() || count > bytes_.size() - offset) {
      throw FontError("font file is cut short: " + what_ + " needs " +
                      std::to_string(offset + count) + " bytes, has " +
                      std::to_string(bytes_.size()));
    }
  }
  std::uint8_t U8(std::size_t offset) const {
    Need(offset, 1);
    return static_cast<std::uint8_t>(bytes_[offset]);
  }
  std::uint16_t U16(std::size_t offset) const {
    Need(offset, 2);
    return static_cast<std::uint16_t>(Byte(offset) << 8 | Byte(offset + 1));
  }
  std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  std::uint32_t U32(std::size_t offset) const {
    Need(offset, 4);
    return std::uint32_t(Byte(offset)) << 24 | std::uint32_t(Byte(offset + 1)) << 16 |
           std::uint32_t(Byte(offset + 2)) << 8 | std::uint32_t(Byte(offset + 3));
  }
  // The narrower view carries its own name, so a later read past it is reported against that part
  // rather than the whole file.
  Span Sub(std::size_t offset, std::size_t count, std::string what) const {
    Need(offset, count);
    return Span(bytes_.substr(offset, count), std::move(what));
  }

 private:
  std::uint32_t Byte(std::size_t offset) const { return static_cast<std::uint8_t>(bytes_[offset]); }

  std::string_view bytes_;
  std::string what_;
};

// Overwrites two bytes in place, big-endian; the caller must already have made room, as AppendU16
// does.
void PutU16(std::string& out, std::size_t offset, std::uint32_t value) {
  out[offset] = static_cast<char>((value >> 8) & 0xFF);
  out[offset + 1] = static_cast<char>(value & 0xFF);
}

void PutU32(std::string& out, std::size_t offset, std::uint32_t value) {
  PutU16(out, offset, value >> 16);
  PutU16(out, offset + 2, value & 0xFFFF);
}

void AppendU16(std::string& out, std::uint32_t value) {
  out.append(2, '\0');
  PutU16(out, out.size() - 2, value);
}

void AppendU32(std::string& out, std::uint32_t value) {
  out.append(4, '\0');
  PutU32(out, out.size() - 4, value);
}

// The sum of a table as big-endian 32-bit words, the last one padded with
// zeros.
std::uint32_t Checksum(std::string_view bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Bytes past the end count as zero: the 5-byte table 01 02 03 04 05 sums 0x01020304 +
      // 0x05000000, and the sum wraps modulo 2^32.
      word = word << 8 | (i + k < bytes.size() ? static_cast<std::uint8_t>(bytes[i + k]) : 0);
    }
    sum += word;
  }
  return sum;
}

}  // namespace

// Parsed state that a font and its copies share through a pointer to const; every view in it
// points into the font's bytes, which storage_ keeps alive.
struct TrueTypeFont::Tables {
  std::map<std::uint32_t, std::string_view> table;  // by tag, inside bytes_
  std::vector<std::uint16_t> advance;               // one per glyph
  std::vector<std::uint32_t> glyph_offset;          // glyph_count + 1, inside glyf
  std::string_view glyf;
  Span cmap;            // the chosen subtable
  int cmap_format = 0;  // 4 or 12; 0: no usable cmap

  // Precondition: glyph < glyph_count. FromBytes checked that the offsets never fall and end
  // inside glyf, so the slice between two neighbours is always in range.
  Span Glyph(std::uint16_t glyph) const {
    const std::string_view glyf = table.at(Tag("glyf"));
    return Span(glyf.substr(glyph_offset[glyph], glyph_offset[glyph + 1] - glyph_offset[glyph]),
                "glyph " + std::to_string(glyph));
  }
};

namespace {

// The character map subtable to use: the full Unicode one (format 12) first,
// then the Basic Multilingual Plane one (format 4); Windows before Unicode
// platform entries, as both must agree.
std::pair<Span, int> ChooseCmap(const Span& cmap) {
  const int count = cmap.U16(2);
  int best_rank = 0;
  std::pair<Span, int> best{Span(), 0};
  for (int i = 0; i < count; ++i) {
    // Encoding records are 8 bytes each after a 4-byte header: platform, encoding, then a 32-bit
    // offset from the start of the cmap table.
    const std::size_t record = 4 + 8 * std::size_t(i);
    const int platform = cmap.U16(record);
    const int encoding = cmap.U16(record + 2);
    const std::uint32_t offset = cmap.U32(record + 4);
    const int format = cmap.U16(offset);
    int rank = 0;
    // For example, a font with both a Windows format 4 entry (rank 2) and a Windows encoding 10
    // format 12 entry (rank 4) ends with the format 12 one, whatever their order.
    if (platform == 3 && encoding == 10 && format == 12) rank = 4;
    if (platform == 0 && format == 12) rank = 3;
    if (platform == 3 && encoding == 1 && format == 4) rank = 2;
    if (platform == 0 && format == 4) rank = 1;
    // Ties keep the first record, and a record matching none of the four cases is skipped without
    // its length being read.
    if (rank <= best_rank) continue;
    // Large format 4 maps often carry a length cut to 16 bits: the table's
    // end bounds them instead.
    const std::size_t length =
        format == 12 ? cmap.U32(offset + 4) : cmap.size() - std::size_t(offset);
    Span sub = cmap.Sub(offset, length, "character map subtable " + std::to_string(i));
    // Checked here so that lookups need no checks of the arrays' ends.
    if (format == 4) {
      // Format 4 has a 14-byte header holding segCountX2 at offset 6, then four arrays of
      // segCountX2 bytes and a 2-byte pad: 16 + 4 * segCountX2 bytes in all.
      sub.Need(0, 16 + 4 * std::size_t(sub.U16(6)));
    } else {
      // Format 12 has a 16-byte header with the group count at offset 12, then 12 bytes per group.
      sub.Need(0, 16 + 12 * std::size_t(sub.U32(12)));
    }
    best_rank = rank;
    best = {sub, format};
  }
  // An empty Span and format 0 when no record qualifies.
  return best;
}

// Looks for name ID 6 in Macintosh and Windows name records and keeps only their ASCII letters and
// digits.
std::string PostScriptName(std::string_view table) {
  const Span name(table, "name table");
  const int count = name.U16(2);
  const std::size_t strings = name.U16(4);
  std::string best;
  for (int i = 0; i < count; ++i) {
    // Name records are 12 bytes after a 6-byte header: platform, encoding, language, name ID at
    // +6, length at +8, and the string's offset from the storage area at +10.
    const std::size_t record = 6 + 12 * std::size_t(i);
    const int platform = name.U16(record);
    if (name.U16(record + 6) != 6 || (platform != 1 && platform != 3)) continue;
    const Span text =
        name.Sub(strings + name.U16(record + 10), name.U16(record + 8), "name table string");
    std::string letters;
    // Windows names are UTF-16, Macintosh ones single bytes; only ASCII
    // letters and digits are kept, so the high byte must be zero.
    const std::size_t step = platform == 3 ? 2 : 1;
    for (std::size_t k = 0; k + step <= text.size(); k += step) {
      const unsigned c = step == 2 ? text.U16(k) : text.U8(k);
      if (c < 0x80 && std::isalnum(static_cast<int>(c))) letters += static_cast<char>(c);
    }
    // A Windows entry replaces any earlier pick, while a Macintosh one only fills an empty pick,
    // so the last non-empty Windows name wins over every Macintosh one.
    if (!letters.empty() && (best.empty() || platform == 3)) best = letters;
  }
  // "Font" is the fallback when no record yields a letter or digit.
  return best.empty() ? "Font" : best;
}

}  // namespace

TrueTypeFont TrueTypeFont::Load(const std::string& path) {
  const auto fail = [&path](int error) {
    return FontError("cannot read font file " + path + ": " + std::strerror(error));
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fail(errno);
  struct stat status {};
  // Only regular files are read; for a directory fstat succeeded and errno says nothing, so EISDIR
  // is reported instead.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    throw fail(error);
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  // Mapped, not read: a run touches only the tables and glyphs it uses of
  // a file of several hundred kilobytes. Packages replace font files by
  // renaming new ones into place, so a mapped file does not change.
  void* mapped = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // errno is saved before close, which may change it.
  const int error = errno;
  ::close(fd);
  // An empty file is not mapped; it reaches FromBytes as an empty view and fails there on the
  // version read.
  if (mapped == MAP_FAILED) throw fail(error);
  // The mapping is removed when the last font copy holding the storage goes; the null pointer of
  // an empty file is not unmapped.
  std::shared_ptr<const void> storage(mapped, [size](const void* at) {
    if (at) ::munmap(const_cast<void*>(at), size);
  });
  try {
    return FromBytes(std::move(storage), std::string_view(static_cast<const char*>(mapped), size));
  } catch (const FontError& e) {
    // The path is prefixed so a parse error names the file.
    throw FontError(path + ": " + e.what());
  }
}

TrueTypeFont TrueTypeFont::Parse(std::string bytes) {
  auto storage = std::make_shared<const std::string>(std::move(bytes));
  // The view is taken from the string already moved into shared storage, so it stays valid for
  // every copy.
  const std::string_view view = *storage;
  return FromBytes(std::move(storage), view);
}

TrueTypeFont TrueTypeFont::FromBytes(std::shared_ptr<const void> storage, std::string_view bytes) {
  TrueTypeFont font;
  font.storage_ = std::move(storage);
  font.bytes_ = bytes;
  auto tables = std::make_shared<Tables>();
  const Span file(font.bytes_, "table directory");

  const std::uint32_t version = file.U32(0);
  if (version == Tag("OTTO")) throw FontError("font has PostScript outlines, not TrueType ones");
  if (version == Tag("ttcf")) throw FontError("font file is a collection, not a single font");
  // 0x00010000 and the tag "true" are the two version values accepted for TrueType outlines.
  if (version != 0x00010000 && version != Tag("true")) {
    throw FontError("not a TrueType font file (version " + std::to_string(version) + ")");
  }
  // numTables sits at offset 4; each 16-byte record from offset 12 holds tag, checksum, offset and
  // length.
  const int count = file.U16(4);
  for (int i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * std::size_t(i);
    const std::uint32_t tag = file.U32(record);
    const std::uint32_t offset = file.U32(record + 8);
    const std::uint32_t length = file.U32(record + 12);
    if (offset > file.size() || length > file.size() - offset) {
      throw FontError("font table '" + TagName(tag) + "' lies outside the file (offset " +
                      std::to_string(offset) + ", length " + std::to_string(length) + ", file " +
                      std::to_string(file.size()) + " bytes)");
    }
    // A repeated tag keeps its last record.
    tables->table[tag] = file.bytes().substr(offset, length);
  }
  // Fetches a table the rest of the parse cannot do without, throwing when it is absent.
  const auto table = [&](const char* name) {
    const auto it = tables->table.find(Tag(name));
    if (it == tables->table.end()) {
      throw FontError(std::string("font has no '") + name + "' table");
    }
    return Span(it->second, std::string(name) + " table");
  };

  const Span head = table("head");
  if (head.U32(12) != 0x5F0F3CF5) throw FontError("font 'head' table is damaged (wrong magic)");
  // unitsPerEm sits at offset 18; the box is at 36 to 42 and the glyph location format at 50.
  font.units_per_em_ = head.U16(18);
  if (font.units_per_em_ < 16 || font.units_per_em_ > 16384) {
    throw FontError("font has " + std::to_string(font.units_per_em_) +
                    " units per em, not 16 to 16384");
  }
  font.bbox_ = {head.I16(36), head.I16(38), head.I16(40), head.I16(42)};
  // Format 0 stores each glyph offset halved in 16 bits, format 1 stores full 32-bit offsets.
  const int loca_format = head.I16(50);
  if (loca_format != 0 && loca_format != 1) {
    throw FontError("font 'head' table has an unknown glyph location format");
  }

  font.glyph_count_ = table("maxp").U16(4);
  if (font.glyph_count_ == 0) throw FontError("font has no glyphs");

  // Vertical metrics as Qt reports them: the typographic ones when the font
  // asks for them, else the Windows ones, else the horizontal header's; and
  // where all that gives nothing, FreeType's choice, the typographic ones.
  const Span hhea = table("hhea");
  int ascender = hhea.I16(4);
  int descender = hhea.I16(6);
  // Falls back to the box's top when OS/2 has no cap height.
  font.cap_height_ = font.bbox_[3];
  const auto os2_it = tables->table.find(Tag("OS/2"));
  // Qt ignores an OS/2 table too short for these values, so it is not an error.
  if (os2_it != tables->table.end() && os2_it->second.size() >= 78) {
    const Span os2(os2_it->second, "OS/2 table");
    const int typo_ascender = os2.I16(68);
    const int typo_descender = os2.I16(70);
    const int win_ascent = os2.U16(74);
    const int win_descent = os2.U16(76);
    // Bit 0x80 of the selection flags at offset 62 is the font asking for its typographic metrics.
    if (os2.U16(62) & 0x80) {
      ascender = typo_ascender;
      descender = typo_descender;
    } else if (win_ascent != 0 || win_descent != 0) {
      ascender = win_ascent;
      // The Windows descent is stored positive, so it is negated to match the header's sign: 300
      // gives descender -300 and descent_ 300.
      descender = -win_descent;
    } else if (ascender == 0 && descender == 0) {
      ascender = typo_ascender;
      descender = typo_descender;
    }
    // The cap height at offset 88 exists only from OS/2 version 2 on.
    if (os2.U16(0) >= 2 && os2.size() >= 90) font.cap_height_ = os2.I16(88);
  }
  font.ascent_ = ascender;
  font.descent_ = -descender;

  // numberOfHMetrics: that many 4-byte advance and bearing pairs, then bare 2-byte bearings for
  // the rest of the glyphs.
  const int metrics = hhea.U16(34);
  if (metrics == 0 || metrics > font.glyph_count_) {
    throw FontError("font has " + std::to_string(metrics) + " horizontal metrics for " +
                    std::to_string(font.glyph_count_) + " glyphs");
  }
  const Span hmtx = table("hmtx");
  // Checked once, so the reads below stay inside the metric pairs.
  hmtx.Need(0, 4 * std::size_t(metrics));
  tables->advance.resize(font.glyph_count_);
  for (int g = 0; g < font.glyph_count_; ++g) {
    // Glyphs past the last full metric reuse its advance: with 3 metrics and 5 glyphs, glyphs 3
    // and 4 take the advance at byte 8.
    tables->advance[g] = hmtx.U16(4 * std::size_t(std::min(g, metrics - 1)));
  }

  const Span loca = table("loca");
  const Span glyf = table("glyf");
  tables->glyf = glyf.bytes();
  // glyph_count + 1 entries: the last one ends the final glyph.
  tables->glyph_offset.resize(font.glyph_count_ + 1);
  for (int g = 0; g <= font.glyph_count_; ++g) {
    // A short entry of 50 means byte 100 of glyf.
    const std::uint32_t offset = loca_format == 0 ? 2 * std::uint32_t(loca.U16(2 * std::size_t(g)))
                                                  : loca.U32(4 * std::size_t(g));
    // Equal neighbours mean an empty glyph; falling or overlong offsets are rejected here, which
    // lets Tables::Glyph and OutlineBox slice without further checks.
    if (offset > glyf.size() || (g > 0 && offset < tables->glyph_offset[g - 1])) {
      throw FontError("font 'loca' table places glyph " + std::to_string(g) +
                      " outside the 'glyf' table");
    }
    tables->glyph_offset[g] = offset;
  }

  // A subset has no character map; its glyphs are drawn by number.
  if (const auto cmap = tables->table.find(Tag("cmap")); cmap != tables->table.end()) {
    // Without a cmap the format stays 0 and GlyphFor maps every character to glyph 0.
    std::tie(tables->cmap, tables->cmap_format) = ChooseCmap(Span(cmap->second, "cmap table"));
  }

  const auto post = tables->table.find(Tag("post"));
  if (post != tables->table.end()) {
    // italicAngle is a signed 16.16 fixed-point number: 0xFFF10000 is -15 * 65536, giving -15.0.
    font.italic_angle_ =
        static_cast<std::int32_t>(Span(post->second, "post table").U32(4)) / 65536.0;
  }
  const auto name = tables->table.find(Tag("name"));
  font.postscript_name_ = name != tables->table.end() ? PostScriptName(name->second) : "Font";

  // Set last, so any throw above leaves nothing half-built behind.
  font.tables_ = std::move(tables);
  return font;
}

std::uint16_t TrueTypeFont::GlyphFor(char32_t code) const {
  const Span& cmap = tables_->cmap;
  std::uint32_t glyph = 0;
  if (tables_->cmap_format == 12) {
    // Groups are sorted by character; lengths were checked in Parse.
    std::uint32_t low = 0;
    // Binary search over the half-open range [low, high) of groups, each holding a start code, an
    // end code and a start glyph.
    std::uint32_t high = cmap.U32(12);
    while (low < high) {
      const std::uint32_t mid = low + (high - low) / 2;
      const std::size_t group = 16 + 12 * std::size_t(mid);
      if (code < cmap.U32(group)) {
        high = mid;
      } else if (code > cmap.U32(group + 4)) {
        low = mid + 1;
      } else {
        // A group for U+0041..U+005A starting at glyph 36 maps U+0043 to glyph 38.
        glyph = cmap.U32(group + 8) + (code - cmap.U32(group));
        break;
      }
    }
  } else if (tables_->cmap_format == 4 && code <= 0xFFFF) {
    const std::size_t segments = cmap.U16(6) / 2;
    for (std::size_t s = 0; s < segments; ++s) {
      // endCode array from offset 14; segments are sorted by end code, so the first one ending at
      // or after code is the only candidate.
      if (code > cmap.U16(14 + 2 * s)) continue;
      const std::uint32_t start = cmap.U16(16 + 2 * segments + 2 * s);
      // startCode follows endCode and the 2-byte pad; a code below the candidate's start falls in
      // a gap and maps to nothing.
      if (code < start) break;
      // idDelta is added modulo 65536.
      const std::uint16_t delta = cmap.U16(16 + 4 * segments + 2 * s);
      const std::size_t range_at = 16 + 6 * segments + 2 * s;
      const std::uint16_t range = cmap.U16(range_at);
      if (range == 0) {
        glyph = (code + delta) & 0xFFFF;
      } else {
        // idRangeOffset counts from its own position: an entry at byte 40 holding 6, for a code 3
        // past the segment's start, reads the glyph at byte 40 + 6 + 6 = 52.
        const std::size_t at = range_at + range + 2 * (code - start);
        // A glyph array entry past the subtable is a broken map: no glyph.
        if (at + 2 > cmap.size()) break;
        const std::uint16_t g = cmap.U16(at);
        glyph = g == 0 ? 0 : (g + delta) & 0xFFFF;
      }
      break;
    }
  }
  // Ids at or past the glyph count become the missing glyph 0.
  return glyph < std::uint32_t(glyph_count_) ? static_cast<std::uint16_t>(glyph) : 0;
}

int TrueTypeFont::Advance(std::uint16_t glyph) const {
  // A glyph the font does not have draws nothing.
  return glyph < glyph_count_ ? tables_->advance[glyph] : 0;
}

std::optional<std::array<int, 4>> TrueTypeFont::OutlineBox(std::uint16_t glyph) const {
  if (glyph >= glyph_count_) return std::nullopt;
  // Asked for every glyph of every sheet: read in place, without naming
  // the glyph for an error that a header inside its bounds cannot have.
  const std::uint32_t start = tables_->glyph_offset[glyph];
  // A glyph header is 10 bytes, the contour count then the box; a shorter glyph, an empty one
  // included, has no box.
  if (tables_->glyph_offset[glyph + 1] - start < 10) return std::nullopt;
  // In range because FromBytes checked the offsets; the empty name only appears in an error this
  // slice cannot raise.
  const Span header(tables_->glyf.substr(start, 10), {});
  return std::array<int, 4>{header.I16(2), header.I16(4), header.I16(6), header.I16(8)};
}

std::string TrueTypeFont::Subset(const std::vector<std::uint16_t>& glyphs) const {
  // Composite glyphs name their parts; every part is kept too. The set of
  // glyphs seen ends cycles and bounds the work by the glyph count.
  constexpr int kArgsAreWords = 0x0001;
  constexpr int kHaveScale = 0x0008;
  constexpr int kMoreComponents = 0x0020;
  constexpr int kHaveXYScale = 0x0040;
  constexpr int kHaveTwoByTwo = 0x0080;
  std::vector<bool> keep(glyph_count_, false);
  // Glyph 0, the missing glyph, is always kept.
  std::vector<std::uint16_t> pending{0};
  // Glyphs the font does not have are left out; they draw nothing anyway.
  for (std::uint16_t g : glyphs) {
    if (g < glyph_count_) pending.push_back(g);
  }
  while (!pending.empty()) {
    const std::uint16_t g = pending.back();
    pending.pop_back();
    if (keep[g]) continue;
    keep[g] = true;
    const Span data = tables_->Glyph(g);
    // A negative contour count marks a composite; empty and simple glyphs name no parts.
    if (data.size() == 0 || data.I16(0) >= 0) continue;
    // Component records start after the 10-byte header.
    std::size_t at = 10;
    // Starting with the continuation flag set makes the first component always read; each later
    // one depends on the previous flags.
    for (int flags = kMoreComponents; flags & kMoreComponents;) {
      flags = data.U16(at);
      const std::uint16_t part = data.U16(at + 2);
      // A reference past the glyph count throws; reads past the glyph's own bytes throw from Span.
      if (part >= glyph_count_) {
        throw FontError("glyph " + std::to_string(g) + " is made of glyph " + std::to_string(part) +
                        ", which the font does not have");
      }
      if (!keep[part]) pending.push_back(part);
      // Each record has flags and a glyph index, two arguments of 1 or 2 bytes each, then an
      // optional transform: word arguments with an x and y scale take 4 + 4 + 4 = 12 bytes.
      at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
      if (flags & kHaveScale) at += 2;
      if (flags & kHaveXYScale) at += 4;
      if (flags & kHaveTwoByTwo) at += 8;
    }
  }

  // Numbers past the last glyph kept are cut off: every number up to it
  // stays, so text draws as before, and the tables with an entry per glyph
  // shrink to the glyphs in use.
  int used = glyph_count_;
  while (used > 1 && !keep[used - 1]) --used;

  std::string glyf;
  std::string loca;
  // A glyph not kept gets a zero-length entry: its loca offset repeats the next one.
  for (int g = 0; g < used; ++g) {
    AppendU32(loca, static_cast<std::uint32_t>(glyf.size()));
    if (!keep[g]) continue;
    glyf += tables_->Glyph(static_cast<std::uint16_t>(g)).bytes();
    // Pads each glyph to 4 bytes, so every long offset stays aligned.
    glyf.append((4 - glyf.size() % 4) % 4, '\0');
  }
  // The final offset closes the last glyph.
  AppendU32(loca, static_cast<std::uint32_t>(glyf.size()));

  std::map<std::uint32_t, std::string> out;
  // head, hhea, maxp and hmtx always exist, since FromBytes required them; the other three are
  // copied only if present.
  for (const char* name : {"head", "hhea", "maxp", "hmtx", "cvt ", "fpgm", "prep"}) {
    const auto it = tables_->table.find(Tag(name));
    if (it != tables_->table.end()) out[it->first] = std::string(it->second);
  }
  out[Tag("glyf")] = std::move(glyf);
  out[Tag("loca")] = std::move(loca);
  std::string& head = out[Tag("head")];
  PutU32(head, 8, 0);   // checkSumAdjustment, set once the file is whole
  PutU16(head, 50, 1);  // long glyph locations
  // The glyph count shrinks to the glyphs up to the last one kept.
  PutU16(out[Tag("maxp")], 4, static_cast<std::uint32_t>(used));
  std::string& hhea = out[Tag("hhea")];
  const int metrics = Span(hhea, "hhea").U16(34);
  // With 3 metrics and 5 glyphs used, 3 stay; with 10 metrics and 4 used, 4 stay.
  const int kept_metrics = std::min(metrics, used);
  PutU16(hhea, 34, static_cast<std::uint32_t>(kept_metrics));
  // Full metrics first, then the left side bearings of the glyphs after
  // them.
  std::string& hmtx = out[Tag("hmtx")];
  std::string metrics_kept = hmtx.substr(0, 4 * std::size_t(kept_metrics));
  // Glyphs past the full metrics keep only 2-byte bearings: 3 metrics and 5 used make 12 + 4 = 16
  // bytes, and resize pads with zeros where the source table was shorter.
  if (used > metrics) {
    const std::size_t bearings = 2 * std::size_t(used - metrics);
    metrics_kept += hmtx.substr(metrics_kept.size(), bearings);
    metrics_kept.resize(4 * std::size_t(metrics) + bearings, '\0');
  }
  hmtx = std::move(metrics_kept);

  const int count = static_cast<int>(out.size());
  int power = 1;
  int selector = 0;
  // The largest power of two not above the table count and its log2: 9 tables give power 8,
  // selector 3, searchRange 128 and rangeShift 16.
  while (power * 2 <= count) {
    power *= 2;
    ++selector;
  }
  std::string file;
  AppendU32(file, 0x00010000);
  AppendU16(file, count);
  AppendU16(file, 16 * power);
  AppendU16(file, selector);
  AppendU16(file, 16 * (count - power));
  std::size_t offset = 12 + 16 * std::size_t(count);
  // The map keeps records sorted by tag, as the directory needs, and offsets advance by padded
  // sizes so they match where the loop below writes each table.
  for (const auto& [tag, bytes] : out) {
    AppendU32(file, tag);
    // head's checksum is taken with its adjustment field zeroed.
    AppendU32(file, Checksum(bytes));
    AppendU32(file, static_cast<std::uint32_t>(offset));
    AppendU32(file, static_cast<std::uint32_t>(bytes.size()));
    offset += (bytes.size() + 3) / 4 * 4;
  }
  std::size_t head_at = 0;
  for (const auto& [tag, bytes] : out) {
    if (tag == Tag("head")) head_at = file.size();
    file += bytes;
    file.append((4 - file.size() % 4) % 4, '\0');
  }
  // The adjustment makes the 32-bit sum of the whole file come to 0xB1B0AFBA, wrapping modulo
  // 2^32.
  PutU32(file, head_at + 8, 0xB1B0AFBA - Checksum(file));
  return file;
}

namespace {

// Case-insensitive test of the last four characters.
bool EndsWithFontSuffix(std::string_view path) {
  if (path.size() < 4) return false;
  const std::string_view suffix = path.substr(path.size() - 4);
  return encoding::EqualIgnoringAsciiCase(suffix, ".ttf") ||
         encoding::EqualIgnoringAsciiCase(suffix, ".otf");
}

}  // namespace

std::string FontFilePath(const report::FontSpec& font, const std::vector<std::string>& folders) {
  // These two names are found in the folders, in order, without touching fontconfig; when none has
  // the file, fontconfig is asked as for any other name.
  if (font.name == "Times New Roman" || font.name == "Liberation Serif") {
    const char* file = font.bold ? "/LiberationSerif-Bold.ttf" : "/LiberationSerif-Regular.ttf";
    for (const std::string& folder : folders) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(folder + file, ec)) return folder + file;
    }
  }
  // Serializes all fontconfig use, including the one-time configuration load.
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  const FontconfigFunctions& fc = Fontconfig();
  // Loading the configuration scans the font folders; once per process.
  static FcConfig* config = fc.FcInitLoadConfigAndFonts();
  const std::string wanted = font.name + (font.bold ? " bold" : "");
  // A null configuration stays null in the static, so every later call throws too.
  if (!config) throw FontError("fontconfig cannot load its configuration");

  // Patterns are destroyed on every exit path, throws included.
  const auto destroy = [&fc](FcPattern* pattern) { fc.FcPatternDestroy(pattern); };
  using Pattern = std::unique_ptr<FcPattern, decltype(destroy)>;
  const Pattern pattern(fc.FcPatternCreate(), destroy);
  fc.FcPatternAddString(pattern.get(), FC_FAMILY,
                        reinterpret_cast<const FcChar8*>(font.name.c_str()));
  fc.FcPatternAddInteger(pattern.get(), FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // The configuration's substitutions and then the defaults fill in what the pattern leaves open
  // before matching.
  fc.FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  fc.FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const Pattern match(fc.FcFontMatch(config, pattern.get(), &result), destroy);
  FcChar8* file = nullptr;
  if (!match || fc.FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) {
    throw FontError("no font file found for " + wanted);
  }
  const std::string path(reinterpret_cast<const char*>(file));
  FcChar8* format = nullptr;
  int index = 0;
  // The index stays 0 when the match carries none.
  fc.FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
  // Requires a TrueType-format match that is the first face of its file and has a .ttf or .otf
  // name.
  if (fc.FcPatternGetString(match.get(), FC_FONTFORMAT, 0, &format) != FcResultMatch ||
      std::string_view(reinterpret_cast<const char*>(format)) != "TrueType" || index != 0 ||
      !EndsWithFontSuffix(path)) {
    throw FontError("the font file found for " + wanted + " is not a TrueType font: " + path);
  }
  return path;
}

const FontFace& FontFaceOf(const report::FontSpec& font) {
  static std::mutex mutex;
  // Kept to the end of the process: callers hold references to the faces.
  static auto* faces = new std::map<std::pair<std::string, bool>, std::unique_ptr<FontFace>>;
  const std::lock_guard lock(mutex);
  // operator[] inserts an empty slot; if loading throws, the slot stays empty and the next call
  // tries again.
  std::unique_ptr<FontFace>& face = (*faces)[{font.name, font.bold}];
  if (face) return *face;
  // Uses the default folders.
  const std::string path = FontFilePath(font);
  face = std::make_unique<FontFace>(path, TrueTypeFont::Load(path));
  return *face;
}

FontFace::FontFace(std::string file, TrueTypeFont loaded)
    : path(std::move(file)), font(std::move(loaded)) {
  // Starts at U+0020: the entries below stay glyph 0 with advance 0, as those characters are never
  // drawn.
  for (char32_t c = 0x20; c < latin1_glyph.size(); ++c) {
    latin1_glyph[c] = font.GlyphFor(c);
    latin1_advance[c] = font.Advance(latin1_glyph[c]);
  }
}

std::vector<report::Glyph> FontFace::Glyphs(std::string_view text) const {
  std::vector<report::Glyph> glyphs;
  glyphs.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // Decodes one UTF-8 code point and moves at past it.
    const char32_t c = encoding::NextCodePoint(text, at);
    // Control characters below U+0020 are dropped rather than drawn as the missing glyph.
    if (Drawn(c)) glyphs.push_back({.id = Glyph(c), .c = c});
  }
  return glyphs;
}

const FontFace& FontFace::Of(const report::TextRun& run) {
  // Null for a run with no face or a face of another type.
  const auto* face = dynamic_cast<const FontFace*>(run.face);
  if (!face) throw FontError("the text \"" + run.text + "\" was measured without a font file");
  return *face;
}

report::FaceMetrics FontFileMetrics::Measure(const report::FontSpec& wanted) const {
  const FontFace& face = FontFaceOf(wanted);
  // Points times 254/72 give tenths of a millimetre: 12 pt is about 42.33, so a 2048-unit em
  // scales each unit by about 0.0207.
  const double scale = (wanted.size * 254.0 / 72.0) / face.font.units_per_em();
  report::FaceMetrics metrics;
  metrics.ascent = report::Tenths(face.font.ascent() * scale);
  metrics.descent = report::Tenths(face.font.descent() * scale);
  for (char32_t c = 0; c < metrics.latin1.size(); ++c) {
    // Undrawn control characters measure 0.
    metrics.latin1[c] = FontFace::Drawn(c) ? face.latin1_advance[c] * scale : 0;
  }
  // The face lives as long as the process.
  metrics.beyond = [&face, scale](char32_t c) { return face.font.Advance(face.Glyph(c)) * scale; };
  // Runs measured with these metrics carry this face, which FontFace::Of later recovers.
  metrics.glyph_face = &face;
  return metrics;
}

}  // namespace platform
