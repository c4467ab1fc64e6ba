// Whole DANFEs laid out with the real fonts (the Liberation faces that
// fontconfig finds for the layout's Times New Roman), each compared with its
// display list kept in danfe/testdata, so that any change of what lands on
// paper shows as a readable diff. Rewrite the files on purpose with
//   DANFE_UPDATE_GOLDEN=1 build/danfe/golden_test
// and review the diff before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "danfe/danfe.h"
#include "danfe/output_choice.h"
#include "invoice/ini_reader.h"
#include "platform/pdf/truetype.h"
#include "tests/support/logos.h"
#include "tests/support/sheets.h"
#include "tests/support/source_dir.h"

namespace danfe {
namespace {

using support::SourceDir;

// A program folder that holds the logo some invoices name; the picture is
// the same small one whatever the file holds.

struct Golden {
  const char* name;     // danfe/testdata/<name>.txt
  const char* invoice;  // from the source folder
};

std::ostream& operator<<(std::ostream& out, const Golden& g) { return out << g.name; }

class DanfeGolden : public ::testing::TestWithParam<Golden> {};

// Every sheet as the program's last pass draws it for the output the data
// file chooses, after a first pass has counted the sheets.
std::string Dump(const std::filesystem::path& invoice) {
  // The program's folder holds the logo.bmp that an invoice may name.
  const auto folder = support::FolderWithLogo(
      "logo.bmp", report::Picture(report::RgbaImage{
                      .width = 4, .height = 2, .pixels = {0, 0, 0, 0, 0, 0, 0, 0}}));
  Danfe danfe(std::make_shared<platform::FontFileMetrics>());
  const invoice::IniFile data = invoice::IniFile::Load(invoice);
  danfe.Fill(data, ChooseOutput(data).output, folder(LogoFileName(data)));
  std::string dump;
  for (const report::Page& page : support::MakeSheets(danfe).pages) {
    dump += "page " + std::to_string(page.number()) + "\n" + page.Dump();
  }
  return dump;
}

TEST_P(DanfeGolden, SheetsAsKept) {
  const Golden& g = GetParam();
  const std::string dump = Dump(SourceDir() / g.invoice);
  const std::filesystem::path path =
      SourceDir() / "danfe/testdata" / (std::string(g.name) + ".txt");
  if (std::getenv("DANFE_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << dump;
    GTEST_SKIP() << "rewrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(dump, golden.str()) << "see the diff after DANFE_UPDATE_GOLDEN=1";
}

INSTANTIATE_TEST_SUITE_P(
    Invoices, DanfeGolden,
    ::testing::Values(Golden{"nota", "examples/nota.ini"},
                      Golden{"invoice_head", "tests/fixtures/invoice_head.ini"},
                      Golden{"variant_valmore", "danfe/testdata/variant_valmore.ini"},
                      Golden{"variant_trevan", "danfe/testdata/variant_trevan.ini"},
                      Golden{"variant_options_off", "danfe/testdata/variant_options_off.ini"},
                      Golden{"variant_preview", "danfe/testdata/variant_preview.ini"},
                      Golden{"variant_no_exit", "danfe/testdata/variant_no_exit.ini"},
                      Golden{"variant_logo", "danfe/testdata/variant_logo.ini"},
                      Golden{"wide_values", "danfe/testdata/wide_values.ini"},
                      Golden{"sem_gtin", "danfe/testdata/sem_gtin.ini"},
                      Golden{"two_line_items", "danfe/testdata/two_line_items.ini"},
                      Golden{"longest_values", "danfe/testdata/longest_values.ini"},
                      Golden{"longest_notes", "danfe/testdata/longest_notes.ini"}),
    [](const ::testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace danfe
