// Every value at the longest length the NF-e allows reaches the PDF whole
// and legible: each of its words is on the sheet, and no word is printed over
// another.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace e2e {
namespace {

// A value of exactly `length` characters made of words that appear nowhere
// else on the sheet: the tag and a number ("XBAI01 XBAI02 ..."), so that
// each word can be found again in what pdftotext reads.
std::string Value(const std::string& tag, size_t length) {
  std::string value;
  for (int n = 1; value.size() < length; ++n) {
    if (!value.empty()) value += ' ';
    value += tag + (n < 10 ? "0" : "") + std::to_string(n);
  }
  value.resize(length);
  while (!value.empty() && value.back() == ' ') value.back() = 'Z';
  return value;
}

std::vector<std::string> Words(const std::string& value) {
  std::vector<std::string> words;
  std::istringstream in(value);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

struct LongField {
  std::string section;
  std::string key;
  size_t length;  // the schema's maximum
  std::string tag;
};

// The printed text fields, at the schema's maximum length.
const LongField kFields[] = {
    {"emit", "xNome", 60, "ENOM"},        {"emit", "xFant", 60, "EFAN"},
    {"enderEmit", "xLgr", 60, "ELGR"},    {"enderEmit", "nro", 60, "ENRO"},
    {"enderEmit", "xCpl", 60, "ECPL"},    {"enderEmit", "xBairro", 60, "EBAI"},
    {"enderEmit", "xMun", 60, "EMUN"},    {"ide", "natOp", 60, "NATO"},
    {"enderDest", "xLgr", 60, "DLGR"},    {"enderDest", "nro", 60, "DNRO"},
    {"enderDest", "xCpl", 60, "DCPL"},    {"enderDest", "xBairro", 60, "DBAI"},
    {"enderDest", "xMun", 60, "DMUN"},    {"transporta", "xNome", 60, "TNOM"},
    {"transporta", "xEnder", 60, "TEND"}, {"transporta", "xMun", 60, "TMUN"},
    {"vol", "esp", 60, "VESP"},           {"vol", "marca", 60, "VMAR"},
    {"vol", "nVol", 60, "VNUM"},
};

// The example invoice with some values replaced, written out as a PDF file.
std::string ExampleWith(const std::map<std::pair<std::string, std::string>, std::string>& values,
                        const std::string& pdf) {
  std::ifstream in(SourceDir() / "examples/nota.ini", std::ios::binary);
  std::string out;
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('[')) section = line.substr(1, line.find(']') - 1);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && !line.starts_with('[')) {
      const auto v = values.find({section, line.substr(0, eq)});
      if (v != values.end()) line = line.substr(0, eq + 1) + v->second;
      if (section == "Danfe" && line.starts_with("Exportar=")) line = "ArquivoPDF=" + pdf;
    }
    out += line + "\r\n";
  }
  return out;
}

// pdftotext's box of a word is the font's whole height: the ink lies in its
// middle half, and neighbours may touch.
bool Overprinted(const PdfWord& a, const PdfWord& b) {
  auto inner = [](const PdfWord& w) {
    const double h = (w.y_max - w.y_min) / 4;
    return PdfWord{w.text, w.x_min + 1, w.y_min + h, w.x_max - 1, w.y_max - h};
  };
  const PdfWord p = inner(a);
  const PdfWord q = inner(b);
  return p.x_min < q.x_max && q.x_min < p.x_max && p.y_min < q.y_max && q.y_min < p.y_max;
}

// What a run printed: the words of each value that are missing, and the
// pairs of words printed over each other where one is a value's.
struct Check {
  std::vector<std::string> missing;
  std::vector<std::string> overprinted;
  std::map<std::string, int> found;  // how many times each word was printed
};

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// Prints the example invoice with `values` in place and checks the words.
Check Print(const Values& values, const std::vector<std::string>& words) {
  TempDir dir;
  const auto pdf = dir.path() / "danfe.pdf";
  const auto ini = dir.Write("nota.ini", ExampleWith(values, pdf.string()));
  const Result r = Exec({DanfeBinary(), ini.string()}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(r.status, 0) << r.err;
  Check check;
  const auto pages = PdfWords(pdf);
  auto ours = [&](const PdfWord& w) {
    for (const std::string& word : words) {
      if (w.text.find(word) != std::string::npos) return true;
    }
    return false;
  };
  for (const std::string& word : words) {
    int& found = check.found[word];
    for (const auto& page : pages) {
      for (const PdfWord& w : page) found += w.text.find(word) != std::string::npos;
    }
    if (!found) check.missing.push_back(word);
  }
  for (const auto& page : pages) {
    for (size_t i = 0; i < page.size(); ++i) {
      for (size_t j = i + 1; j < page.size(); ++j) {
        if ((ours(page[i]) || ours(page[j])) && Overprinted(page[i], page[j])) {
          check.overprinted.push_back(page[i].text + " / " + page[j].text);
        }
      }
    }
  }
  return check;
}

Check Print(const std::vector<const LongField*>& fields) {
  Values values;
  std::vector<std::string> words;
  for (const LongField* f : fields) {
    const std::string value = Value(f->tag, f->length);
    values[{f->section, f->key}] = value;
    for (const std::string& w : Words(value)) words.push_back(w);
  }
  return Print(values, words);
}

TEST(LongValuesTest, EachFieldAtItsLongest) {
  for (const LongField& f : kFields) {
    SCOPED_TRACE("[" + f.section + "] " + f.key);
    const Check check = Print({&f});
    EXPECT_EQ(check.missing, std::vector<std::string>{});
    EXPECT_EQ(check.overprinted, std::vector<std::string>{});
  }
}

// All of them at once: the recipient's street, number and complement share
// one address box (183 characters), the emitter's five address fields one
// block.
TEST(LongValuesTest, EveryFieldAtItsLongest) {
  std::vector<const LongField*> all;
  for (const LongField& f : kFields) all.push_back(&f);
  const Check check = Print(all);
  EXPECT_EQ(check.missing, std::vector<std::string>{});
  EXPECT_EQ(check.overprinted, std::vector<std::string>{});
}

// The largest amounts the NF-e allows (13 integer digits and 2 decimals for
// values, 15 digits for the volume count, 12 and 3 for the weights) in
// every total, installment and weight box.
TEST(LongValuesTest, LargestAmounts) {
  const std::string value = "9999999999999.99";
  Values values;
  for (const char* key : {"vBC", "vICMS", "vBCST", "vST", "vProd", "vFrete", "vSeg", "vDesc",
                          "vOutro", "vIPI", "vNF"}) {
    values[{"ICMSTot", key}] = value;
  }
  for (const char* dup : {"dup=1", "dup=2", "dup=3"}) values[{dup, "vDup"}] = value;
  values[{"vol", "qVol"}] = "999999999999999";
  values[{"vol", "pesoB"}] = "888888888888.880";
  values[{"vol", "pesoL"}] = "888888888888.880";
  const Check check =
      Print(values, {"9.999.999.999.999,99", "999999999999999", "888.888.888.888,88"});
  // The eleven totals, three installments and the receipt stub's total;
  // the count; the two weights.
  EXPECT_EQ(check.found,
            (std::map<std::string, int>{
                {"9.999.999.999.999,99", 15}, {"999999999999999", 1}, {"888.888.888.888,88", 2}}));
  EXPECT_EQ(check.overprinted, std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
