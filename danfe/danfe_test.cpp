/*
 * Checks that the number of sheets follows the number of item rows, and that running the report
 * again gives the same pages numbered from 1 again. Each case fills a fresh Danfe with the fixed
 * test font from a generated data file.
 */
#include "danfe/danfe.h"

#include <gtest/gtest.h>

#include "invoice/ini_reader.h"

namespace danfe {
namespace {

// Declares n items in [DadosNota] and writes one [det nItem=i] section per item, with code i and
// unit and product value 1. With n = 0 only the header section is written.
std::string Items(int n) {
  std::string file = "[DadosNota]\nnum_itens_na_nota=" + std::to_string(n) + "\n";
  for (int i = 1; i <= n; ++i)
    file += "[det nItem=" + std::to_string(i) + "]\ncProd=" + std::to_string(i) +
            "\nvUnCom=1\nvProd=1\n";
  return file;
}

TEST(DanfeTest, SheetsFollowTheRows) {
  struct Case {
    int items;
    size_t pages;
  };
  // The cases pin the sheet breaks: no items still give one sheet, 27 items fit on one, 28 need a
  // second, 84 fit on two and 85 need a third.
  for (const Case c :
       {Case{0, 1}, Case{25, 1}, Case{27, 1}, Case{28, 2}, Case{84, 2}, Case{85, 3}}) {
    Danfe danfe(std::make_shared<report::FixedFontMetrics>());
    const invoice::IniFile data = invoice::IniFile::Parse(Items(c.items));
    danfe.Fill(data, Output::kPrintDialog);
    const report::Document first = danfe.report().Run();
    EXPECT_EQ(first.pages.size(), c.pages) << c.items << " items";
    EXPECT_EQ(first.title, "DANFE");
    // A second pass gives the same pages, numbered from 1 again.
    const report::Document second = danfe.report().Run();
    ASSERT_EQ(second.pages.size(), c.pages);
    EXPECT_EQ(second.pages.front().number(), 1);
  }
}

}  // namespace
}  // namespace danfe
