/*
 * Tests FillItemTable and UnitPriceWithTaxes from INI text. Invoice builds the text, Fill parses
 * it with IniFile::Parse and fills an ItemTable, and FillFailure turns a thrown ConversionError
 * into "kind 'value'". The tests cover padding to kMinItemRows, fields cut to their size in
 * characters, the choice between the GTIN and the item's own code, how the unit price with taxes
 * is rounded, how the first bad item stops the fill, the order Post keeps, and fill time on a
 * large file.
 */
#include "invoice/item_table.h"

#include <gtest/gtest.h>

#include <chrono>

#include "invoice/error.h"
#include "invoice/ini_reader.h"

namespace invoice {
namespace {

// An invoice file with the given item sections; each item string holds the
// lines of one [det nItem=N] section.
std::string Invoice(const std::vector<std::string>& items, const std::string& extra = "") {
  // The count always equals items.size() and sections are numbered from 1 in order. Each item
  // string must end with a newline, because the next section header is appended directly after it.
  std::string file = "[emit]\nCRT=3\n" + extra +
                     "[DadosNota]\nnum_itens_na_nota=" + std::to_string(items.size()) + "\n";
  for (size_t i = 0; i < items.size(); ++i)
    file += "[det nItem=" + std::to_string(i + 1) + "]\n" + items[i];
  return file;
}

struct Filled {
  ItemTable table;
};

// The IniFile is a temporary, yet the table keeps its texts: set_text stores each value in the
// row's own std::string.
Filled Fill(const std::string& file) {
  Filled out;
  FillItemTable(IniFile::Parse(file), out.table);
  return out;
}

// Only ConversionError is caught; any other exception still reaches the test.
std::string FillFailure(const std::string& file) {
  try {
    Fill(file);
  } catch (const ConversionError& e) {
    return std::string(ConversionError::Name(e.kind())) + " '" + e.value() + "'";
  }
  return "(no failure)";
}

// The least an item needs to fill without failing: a unit price that parses and a vProd for
// FormatMoney.
const std::string kPlain = "vUnCom=1\nvProd=1\n";

TEST(ItemTableTest, RowsArePaddedTo25WithBlankRows) {
  // None of these gives a positive count: an empty, text or "3.0" value falls back to 0, and "-4"
  // converts to -4. So the loop adds no item and all 25 rows are padding.
  for (const char* count : {"", "0", "-4", "3.0", "three"}) {
    const Filled f = Fill(std::string("[DadosNota]\nnum_itens_na_nota=") + count + "\n");
    ASSERT_EQ(f.table.size(), 25u) << count;
    for (size_t i = 0; i < 25; ++i) {
      EXPECT_EQ(f.table.row(i).sequencia(), static_cast<int>(i + 1));
      EXPECT_TRUE(f.table.row(i).padding());
      // The check starts after kSequencia, because the ItemRow constructor writes the sequence
      // text even for padding rows.
      for (int field = kCodProduto; field < kItemFieldCount; ++field)
        EXPECT_EQ(f.table.row(i).DisplayText(field), "") << field;
    }
  }
  const Filled three = Fill(Invoice({kPlain, kPlain, kPlain}));
  ASSERT_EQ(three.table.size(), 25u);
  EXPECT_EQ(three.table.row(2).DisplayText(kValorTotal), "1,00");
  // Index 3 holds Sequencia 4, the first padding row after three items.
  EXPECT_EQ(three.table.row(3).DisplayText(kValorTotal), "");
  EXPECT_FALSE(three.table.row(2).padding());
  EXPECT_TRUE(three.table.row(3).padding());
  EXPECT_EQ(three.table.row(24).sequencia(), 25);
  // With 30 items the table is already past kMinItemRows, so no padding is added.
  EXPECT_EQ(Fill(Invoice(std::vector<std::string>(30, kPlain))).table.size(), 30u);
  // A hexadecimal count reads as many sections.
  std::string hex = "[DadosNota]\nnum_itens_na_nota=0x03\n";
  for (int i = 1; i <= 3; ++i) hex += "[det nItem=" + std::to_string(i) + "]\nvUnCom=1\nvProd=7\n";
  // ReadInt takes "0x03" as hexadecimal 3, so three sections are read.
  EXPECT_EQ(Fill(hex).table.row(2).DisplayText(kValorTotal), "7,00");
}

TEST(ItemTableTest, FieldsOfAnItem) {
  const Filled f = Fill(Invoice({
      "cEAN=7891234567890123456\ncProd=P1\nxProd=" + std::string(130, 'd') +
          "\nNCM=84713012999\nICMS_CST=00\nICMS_orig=2\nCFOP=5102\nuCom=PACOTE\nqCom=2.0000\n"
          "vUnCom=10.50\nvProd=1234.5\nICMS_vBC=0.0\nICMS_vICMS=0\nIPI_vIPI=0.00\n"
          "ICMS_pICMS=18\nIPI_pIPI=5.5\n",
      "cEAN= \t\ncProd=P2\nICMS_CST=102\nvUnCom=1\nvProd=1\n",
      "cProd=P3\nvUnCom=1\nvProd=1\n",
      "ICMS_CST=1234\nvUnCom=1\nvProd=1\n",
  }));
  const ItemRow& a = f.table.row(0);
  EXPECT_EQ(a.DisplayText(kSequencia), "1");
  // A 19-digit cEAN is cut to the 14 characters of CodProduto.
  EXPECT_EQ(a.DisplayText(kCodProduto), "78912345678901");
  EXPECT_EQ(a.DisplayText(kNomeProduto), std::string(120, 'd'));
  EXPECT_EQ(a.DisplayText(kNCM_SH), "8471301299");
  // "00" has two characters, so ICMS_orig "2" is put in front, giving "200".
  EXPECT_EQ(a.DisplayText(kCST), "200");
  EXPECT_EQ(a.DisplayText(kCFOP), "5102");
  EXPECT_EQ(a.DisplayText(kUnidade), "PACO");
  EXPECT_EQ(a.DisplayText(kQuantidade), "2.0000");
  EXPECT_EQ(a.DisplayText(kValorUnit), "10.50");
  EXPECT_EQ(a.DisplayText(kValorTotal), "1.234,50");
  // "0.0" is neither "0" nor "0.00", so MoneyOrEmpty formats it instead of leaving it empty.
  EXPECT_EQ(a.DisplayText(kBC_ICMS), "0,00");
  EXPECT_EQ(a.DisplayText(kValor_ICMS), "");
  EXPECT_EQ(a.DisplayText(kValor_IPI), "");
  EXPECT_EQ(a.DisplayText(kAliq_ICMS), "18,00");
  EXPECT_EQ(a.DisplayText(kAliq_IPI), "5,50");
  // IPI is zero, so the unit price comes back unchanged.
  EXPECT_EQ(a.DisplayText(kValorUni_ComImpostos), "10,5000");
  EXPECT_EQ(a.DisplayText(kVAlorICMSST), "0,0000");

  EXPECT_EQ(f.table.row(1).DisplayText(kCodProduto), "P2");
  EXPECT_EQ(f.table.row(1).DisplayText(kCST), "102");
  EXPECT_EQ(f.table.row(2).DisplayText(kCodProduto), "P3");
  // No ICMS_CST and no ICMS_orig: the fallback "0" plus an empty CST gives "0".
  EXPECT_EQ(f.table.row(2).DisplayText(kCST), "0");
  // "1234" is not three characters long, so "0" is put in front, giving "01234", which is cut to
  // "012".
  EXPECT_EQ(f.table.row(3).DisplayText(kCST), "012");
}

// Field sizes and the CST's three count characters of the file, each one
// byte there, however many bytes they take in UTF-8.
TEST(ItemTableTest, FieldsHoldTheirSizeInCharacters) {
  // Each Windows-1252 byte counts as one character. The code is 7 letters plus 7 of its 8 "\x80"
  // bytes, so it fills CodProduto's 14 characters.
  const Filled f =
      Fill(Invoice({"cProd=C\xD3"
                    "DIGO-\x80\x80\x80\x80\x80\x80\x80\x80\nxProd=" +
                    std::string(130, '\xE7') + "\nuCom=A\xC7\xC3O\xC9\nICMS_CST=\xC7\xC3O\nqCom=" +
                    std::string(25, '\xBD') + "\n" + kPlain}));
  const ItemRow& row = f.table.row(0);
  std::string description;
  for (int i = 0; i < 120; ++i) description += "ç";
  EXPECT_EQ(row.DisplayText(kCodProduto), "CÓDIGO-€€€€€€€");
  EXPECT_EQ(row.DisplayText(kNomeProduto), description);
  EXPECT_EQ(row.DisplayText(kUnidade), "AÇÃO");
  // Three characters but six UTF-8 bytes, so CodePointCount keeps it as it is, with no origin in
  // front.
  EXPECT_EQ(row.DisplayText(kCST), "ÇÃO");
  EXPECT_EQ(row.DisplayText(kQuantidade), "½½½½½½½½½½½½½½½½½½½½");
}

TEST(ItemTableTest, TheCodeIsTheGtinOrElseTheItemsOwnCode) {
  struct Case {
    std::string lines;  // of the item's section
    std::string code;
  };
  // Each case is a set of section lines and the CodProduto expected from them.
  const Case cases[] = {
      {"cEAN=7891234567895\ncProd=P1\n", "7891234567895"},
      {"cEAN=\ncProd=P1\n", "P1"},
      {"cProd=P1\n", "P1"},
      // Items without a GTIN say so; blanks and control characters around
      // it are trimmed as for an empty cEAN.
      {"cEAN=SEM GTIN\ncProd=P1\n", "P1"},
      {"cEAN= SEM GTIN \ncProd=P1\n", "P1"},
      {"cEAN=\x01SEM GTIN\x1f\ncProd=P1\n", "P1"},
      {"cEAN=SEM GTIN\n", ""},
      // Anything else is taken as a GTIN: the comparison is exact.
      {"cEAN=sem gtin\ncProd=P1\n", "sem gtin"},
      {"cEAN=Sem Gtin\ncProd=P1\n", "Sem Gtin"},
      {"cEAN=SEM  GTIN\ncProd=P1\n", "SEM  GTIN"},
      {"cEAN=SEM GTIN 1\ncProd=P1\n", "SEM GTIN 1"},
  };
  for (const Case& c : cases) {
    const Filled f = Fill(Invoice({c.lines + kPlain}));
    EXPECT_EQ(f.table.row(0).DisplayText(kCodProduto), c.code) << c.lines;
  }
}

TEST(ItemTableTest, UnitPriceWithTaxes) {
  struct Case {
    const char* unit;
    const char* qty;
    const char* ipi;
    const char* st;
    const char* expected;
  };
  // For example, 10 + 1/3 + 1/3 = 10.66666… rounds to 10,6667. When IPI or ST is missing, or
  // either is not positive, the quantity is never parsed, which is why "0" and "abc" do not fail
  // there. Ten-thousandths: 0 + 0.5 rounds to even 0, and 1 + 0.5 rounds to 2.
  const Case cases[] = {
      {"10.00", "2", "1.00", "3.00", "12,0000"},
      {"10.00", "3", "1.00", "1.00", "10,6667"},
      {"10.00", "3", "1.00", "", "10,0000"},
      {"10.00", "3", "", "1.00", "10,0000"},
      {"10.00", "3", "-1.00", "1.00", "10,0000"},
      {"10.123456", "1", "", "", "10,1235"},
      {"10.00", "0", "", "", "10,0000"},
      {"10.00", "abc", "1.00", "", "10,0000"},
      {"10.00", "3", "abc", "xyz", "10,0000"},
      // A half of a ten-thousandth goes to the even one.
      {"0", "4", "0.0001", "0.0001", "0,0000"},
      {"0.0001", "4", "0.0001", "0.0001", "0,0002"},
      {"10", "2,5", "1", "1", "10,8000"},
      {"10.00", "0", "1.00", "1.00", "fails: division by zero '0'"},
      {"10.00", "0.00", "1.00", "1.00", "fails: division by zero '0.00'"},
      {"10.00", "x", "1.00", "1.00", "fails: decimal 'x'"},
      {"", "1", "", "", "fails: decimal ''"},
      {"1.50.1", "1", "", "", "fails: decimal '1,50,1'"},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      // The ST text parses with a zero fallback, so "xyz" becomes zero rather than failing.
      got = FormatFourDecimals(
          UnitPriceWithTaxes(c.unit, c.qty, c.ipi, ParseDecimal(c.st, Decimal{})));
    } catch (const ConversionError& e) {
      got = std::string("fails: ") + std::string(ConversionError::Name(e.kind())) + " '" +
            e.value() + "'";
    }
    EXPECT_EQ(got, c.expected) << c.unit << " " << c.qty << " " << c.ipi << " " << c.st;
  }
}

TEST(ItemTableTest, TheFirstBadItemStopsTheFill) {
  // The second item has no vUnCom, and its empty unit price fails before the row is posted.
  EXPECT_EQ(FillFailure(Invoice({kPlain, "vProd=1\n"})), "decimal ''");
  EXPECT_EQ(FillFailure(Invoice({"vUnCom=1\nvProd=1,234.00\n"})), "decimal '1,234,00'");
  EXPECT_EQ(FillFailure(Invoice({"vUnCom=1\nvProd=1\nICMS_vBC=abc\n"})), "decimal 'abc'");
  // Both taxes are positive, so the quantity of zero is divided by.
  EXPECT_EQ(FillFailure(Invoice({"vUnCom=1\nqCom=0\nIPI_vIPI=1\nICMS_vICMSST=1\n"})),
            "division by zero '0'");
  // The price is read from the stored field, which holds 20 characters.
  EXPECT_EQ(FillFailure(Invoice({"vUnCom=1.000000000000000000xyz\n"})), "(no failure)");
}

TEST(ItemTableTest, HugeCountFailsAtTheFirstMissingItemWithoutAllocating) {
  // Item 2 has no section, so its empty price throws and the loop stops there rather than running
  // to 2147483647.
  const std::string file = "[DadosNota]\nnum_itens_na_nota=2147483647\n[det nItem=1]\n" + kPlain;
  EXPECT_EQ(FillFailure(file), "decimal ''");
}

TEST(ItemTableTest, PostKeepsSequenciaOrder) {
  ItemTable table;
  // Every Post after 3 arrives out of order and goes through the upper_bound insert.
  for (int seq : {3, 1, 2, 5, 4}) table.Post(ItemRow(seq));
  for (size_t i = 0; i < table.size(); ++i)
    EXPECT_EQ(table.row(i).sequencia(), static_cast<int>(i + 1));
}

TEST(ItemTableTest, HundredThousandItemsFillQuickly) {
  // Each item: 10 + 1/2 + 1/2 = 11, which row 99999 checks.
  std::string file = "[emit]\nCRT=1\n[DadosNota]\nnum_itens_na_nota=100000\n";
  for (int i = 1; i <= 100000; ++i) {
    file += "[det nItem=" + std::to_string(i) + "]\ncProd=P" + std::to_string(i) +
            "\nxProd=PRODUTO DE TESTE\nqCom=2\nvUnCom=10.00\nvProd=20.00\nIPI_vIPI=1\n"
            "ICMS_vICMSST=1\nICMS_vBC=20\n";
  }
  const IniFile data = IniFile::Parse(file);
  ItemTable table;
  // The clock starts after Parse, so only FillItemTable is timed.
  const auto start = std::chrono::steady_clock::now();
  FillItemTable(data, table);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(table.size(), 100000u);
  EXPECT_EQ(table.row(99999).DisplayText(kCodProduto), "P100000");
  EXPECT_EQ(table.row(99999).DisplayText(kValorUni_ComImpostos), "11,0000");
  // Far above a linear fill even on a loaded machine or a sanitizer build; a
  // quadratic one takes minutes.
  EXPECT_LT(elapsed, std::chrono::seconds(20));
}

}  // namespace
}  // namespace invoice
