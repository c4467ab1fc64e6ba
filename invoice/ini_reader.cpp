/*
 * Loads the key=value data file, which is in Windows-1252, converts it once to UTF-8 and indexes
 * sections and keys as views into that owned text. Section and key names match without regard to
 * letter case over ASCII and the accented letters of Windows-1252; CaseFoldHash and CaseFoldEqual
 * fold characters alike so equal names hash alike. For a repeated section or key only the first is
 * kept. ParseIniInteger reads decimal or hexadecimal integers within int32 range.
 */
#include "invoice/ini_reader.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "encoding/cp1252.h"
#include "encoding/utf8.h"
#include "invoice/error.h"

namespace invoice {
namespace {

// Letter case folding of the letters of Windows-1252: ASCII and the accented
// Latin letters. Each pair has the same length in UTF-8.
char32_t Fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // U+00C0 to U+00DE are capitals whose lower case is 32 above; 0xD7 in that range is not a
  // letter.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // The capitals Windows-1252 adds outside that range have lower cases at unrelated code points.
  switch (c) {
    case U'Š':
      return U'š';
    case U'Œ':
      return U'œ';
    case U'Ž':
      return U'ž';
    case U'Ÿ':
      return U'ÿ';
    default:
      return c;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view CleanValue(std::string_view v) {
  v = Trim(v);
  // Quotes come off only as a matching pair around the whole value; a lone quote stays.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  if (size_t nul = v.find('\0'); nul != std::string_view::npos) v = v.substr(0, nul);
  // Every byte of the file is one character: the file's cut, counted in
  // characters.
  if (v.size() > IniFile::kMaxValueLength) {
    v = encoding::CodePointSubstr(v, 0, IniFile::kMaxValueLength);
  }
  return v;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char32_t FoldAscii(unsigned char byte) { return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte; }

// The next character of a name, folded.
char32_t NextFolded(std::string_view s, size_t& at) {
  // ASCII advances one byte; anything else is decoded, which advances past the whole sequence.
  const auto byte = static_cast<unsigned char>(s[at]);
  if (byte < 0x80) {
    ++at;
    return FoldAscii(byte);
  }
  return Fold(encoding::NextCodePoint(s, at));
}

// Where the line ends: the first CR or LF, or the end. One pass over the
// bytes; the file has a line for every value.
size_t LineEnd(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at)
    if (text[at] == '\r' || text[at] == '\n') return at;
  return std::string_view::npos;
}

}  // namespace

size_t IniFile::CaseFoldHash::operator()(std::string_view s) const {
  // The 64-bit FNV-1a constants, applied to folded code points rather than bytes, so names that
  // CaseFoldEqual accepts hash alike.
  size_t h = 14695981039346656037ull;
  for (size_t at = 0; at < s.size();) {
    const auto byte = static_cast<unsigned char>(s[at]);
    // Names are ASCII but for the odd accented letter.
    const char32_t folded = byte < 0x80 ? (++at, FoldAscii(byte)) : NextFolded(s, at);
    h = (h ^ folded) * 1099511628211ull;
  }
  return h;
}

bool IniFile::CaseFoldEqual::operator()(std::string_view a, std::string_view b) const {
  // Rejecting on byte length alone relies on folding never changing a character's UTF-8 length.
  if (a.size() != b.size()) return false;
  // The program mostly asks for a name as the file spells it.
  if (a == b) return true;
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[j]);
    if (x < 0x80 && y < 0x80) {
      if (FoldAscii(x) != FoldAscii(y)) return false;
      ++i;
      ++j;
    } else if (NextFolded(a, i) != NextFolded(b, j)) {
      return false;
    }
  }
  return i == a.size() && j == b.size();
}

IniFile IniFile::Load(const std::filesystem::path& path) {
  std::error_code ec;
  // A directory is reported as such; a failed check only sets ec and lets the open below report
  // its own reason.
  if (std::filesystem::is_directory(path, ec)) {
    throw ReadError(path, std::make_error_code(std::errc::is_a_directory).message());
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReadError(path, std::strerror(errno));
  // In blocks: a file of a thousand items is half a megabyte.
  std::string bytes;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, in.gcount());
  if (in.bad()) throw ReadError(path, std::strerror(errno));
  return Parse(bytes);
}

IniFile IniFile::Parse(std::string_view windows_1252) {
  IniFile ini;
  // The UTF-8 byte order mark is dropped before conversion, which would otherwise turn it into
  // three Windows-1252 characters.
  if (windows_1252.substr(0, 3) == "\xEF\xBB\xBF") windows_1252.remove_prefix(3);
  // The text lives on the heap behind a unique_ptr, so the views in sections_ stay valid when the
  // IniFile is moved.
  ini.text_ = std::make_unique<const std::string>(encoding::Cp1252ToUtf8(windows_1252));
  std::string_view rest = *ini.text_;

  Keys* current = nullptr;  // null outside a section and inside a repeated one
  while (!rest.empty()) {
    const size_t end = LineEnd(rest);
    std::string_view line = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
      rest.remove_prefix(end + (crlf ? 2 : 1));
    }

    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // The last "]" closes the name and text after it is ignored; a line starting with "[" but
      // without "]" is read as a key line.
      if (size_t close = line.rfind(']'); close != std::string_view::npos) {
        auto [it, inserted] = ini.sections_.try_emplace(Trim(line.substr(1, close - 1)));
        // A repeated section name leaves current null, so its keys are dropped and the first
        // section wins.
        current = inserted ? &it->second : nullptr;
        continue;
      }
    }
    const size_t eq = line.find('=');
    if (current == nullptr || eq == std::string_view::npos) continue;
    // The key ends at the first "=", so the value may contain more; a repeated key keeps its first
    // value.
    current->try_emplace(Trim(line.substr(0, eq)), CleanValue(line.substr(eq + 1)));
  }
  return ini;
}

IniFile::Section IniFile::FindSection(std::string_view section) const {
  auto s = sections_.find(Trim(section));
  return Section(s == sections_.end() ? nullptr : &s->second);
}

const std::string_view* IniFile::Find(std::string_view section, std::string_view key) const {
  return FindSection(section).Find(key);
}

const std::string_view* IniFile::Section::Find(std::string_view key) const {
  if (!keys_) return nullptr;
  auto k = keys_->find(Trim(key));
  return k == keys_->end() ? nullptr : &k->second;
}

std::string IniFile::Section::ReadText(std::string_view key, std::string_view fallback) const {
  const std::string_view* value = Find(key);
  return std::string(value ? *value : fallback);
}

std::vector<std::string_view> IniFile::SectionNames() const {
  std::vector<std::string_view> names;
  names.reserve(sections_.size());
  for (const auto& [name, keys] : sections_) names.push_back(name);
  return names;
}

std::string IniFile::ReadText(std::string_view section, std::string_view key,
                              std::string_view fallback) const {
  return FindSection(section).ReadText(key, fallback);
}

std::int32_t IniFile::ReadInt(std::string_view section, std::string_view key,
                              std::int32_t fallback) const {
  const std::string_view* value = Find(section, key);
  std::int32_t result = 0;
  // A missing key and a value that is not an integer both give the fallback.
  return value && ParseIniInteger(*value, result) ? result : fallback;
}

bool ParseIniInteger(std::string_view text, std::int32_t& out) {
  std::string hex_form;
  // Only a leading "0x" is rewritten to the "$" form handled below, so "-0x10" fails while "-$10"
  // and "-x10" give -16.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    hex_form = "$";
    hex_form += text.substr(2);
    text = hex_form;
  }
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  }
  if (i == text.size()) return false;
  // Magnitude limit: 2^31 for a negative number, 2^31 - 1 otherwise.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexDigit(text[i]);
    if (digit < 0 || digit >= base) return false;
    value = value * base + digit;
    // Checking after each digit keeps value below 16 times the limit, far from uint64 overflow.
    if (value > limit) return false;
  }
  // Negation happens in int64 so a magnitude of 2^31 becomes INT32_MIN; on failure out is left
  // unchanged.
  out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                 : static_cast<std::int32_t>(value);
  return true;
}

}  // namespace invoice
