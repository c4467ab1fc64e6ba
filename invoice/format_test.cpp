/*
 * Table-tests the formatters, each case a callable so that Outcome can catch a ConversionError and
 * compare it as text like any result. A fixture changes the shared separators and puts them back
 * after each test, so other tests keep the defaults.
 */
#include "invoice/format.h"

#include <gtest/gtest.h>

#include <functional>

#include "invoice/error.h"

namespace invoice {
namespace {

// Turns a thrown ConversionError into "fails: <kind name> '<value>'"; other exceptions are not
// caught here.
std::string Outcome(const std::function<std::string()>& f) {
  try {
    return f();
  } catch (const ConversionError& e) {
    return std::string("fails: ") + std::string(ConversionError::Name(e.kind())) + " '" +
           e.value() + "'";
  }
}

struct Case {
  const char* operation;
  std::function<std::string()> call;
  std::string expected;
};

TEST(FormatTest, Operations) {
  // With an empty value every "9" position becomes a space while the literals stay, giving this
  // text for the CNPJ mask. Each value character fills one position whatever its UTF-8 length, as
  // "ÇÃ€4" shows; a value already punctuated has its own punctuation counted as positions and
  // gains the mask's literals too; characters past the pattern are appended.
  const std::string cnpj_empty = "  .   .   /    -  ";
  // Money is rounded twice: "0.00501" first becomes 50 ten-thousandths, an exact half cent, which
  // then goes to the even cent 0. "-0.001" rounds to zero cents and loses its sign. ZeroPad(-5, 9)
  // keeps the sign inside the padding, ZeroPad of INT32_MIN loses its sign and first digit, and
  // FormatSeries reads "0x1F" as 31.
  const Case cases[] = {
      {"FormatMoney", [] { return FormatMoney(""); }, ""},
      {"FormatMoney", [] { return FormatMoney("0"); }, "0,00"},
      {"FormatMoney", [] { return FormatMoney("0.00"); }, "0,00"},
      {"FormatMoney", [] { return FormatMoney("1234.5"); }, "1.234,50"},
      {"FormatMoney", [] { return FormatMoney("1234567.891"); }, "1.234.567,89"},
      {"FormatMoney", [] { return FormatMoney("0.005"); }, "0,00"},
      {"FormatMoney", [] { return FormatMoney("0.015"); }, "0,02"},
      {"FormatMoney", [] { return FormatMoney("0.025"); }, "0,02"},
      {"FormatMoney", [] { return FormatMoney("1.005"); }, "1,00"},
      {"FormatMoney", [] { return FormatMoney("1.015"); }, "1,02"},
      {"FormatMoney", [] { return FormatMoney("2.675"); }, "2,68"},
      {"FormatMoney", [] { return FormatMoney("0.00501"); }, "0,00"},
      {"FormatMoney", [] { return FormatMoney("-7.1"); }, "-7,10"},
      {"FormatMoney", [] { return FormatMoney("-0.001"); }, "0,00"},
      {"FormatMoney", [] { return FormatMoney("-0.005"); }, "0,00"},
      {"FormatMoney", [] { return FormatMoney("-0.015"); }, "-0,02"},
      {"FormatMoney", [] { return FormatMoney("-1234567.5"); }, "-1.234.567,50"},
      {"FormatMoney", [] { return FormatMoney("100"); }, "100,00"},
      {"FormatMoney", [] { return FormatMoney("100000"); }, "100.000,00"},
      {"FormatMoney", [] { return FormatMoney("12,5"); }, "12,50"},
      {"FormatMoney", [] { return FormatMoney("1E3"); }, "1.000,00"},
      {"FormatMoney", [] { return FormatMoney("."); }, "0,00"},
      {"FormatMoney", [] { return FormatMoney("922337203685477.5807"); }, "922.337.203.685.477,58"},
      {"FormatMoney", [] { return FormatMoney("-922337203685477.5808"); },
       "-922.337.203.685.477,58"},
      {"FormatMoney", [] { return FormatMoney("1,234.56"); }, "fails: decimal '1,234,56'"},
      {"FormatMoney", [] { return FormatMoney("abc"); }, "fails: decimal 'abc'"},
      {"FormatMoney", [] { return FormatMoney("R$\u00a01"); }, "fails: decimal 'R$\u00a01'"},
      {"FormatIsoDate", [] { return FormatIsoDate("2024-03-15"); }, "15/03/2024"},
      {"FormatIsoDate", [] { return FormatIsoDate("2024-03-15T10:30:00-03:00"); }, "15/03/2024"},
      {"FormatIsoDate", [] { return FormatIsoDate(""); }, "//"},
      {"FormatIsoDate", [] { return FormatIsoDate("2024-3-5"); }, "/3-/2024"},
      {"FormatIsoDate", [] { return FormatIsoDate("2024-03-1"); }, "1/03/2024"},
      // Positions count characters.
      {"FormatIsoDate", [] { return FormatIsoDate("2024-03-ção"); }, "çã/03/2024"},
      {"FormatIsoDate", [] { return FormatIsoDate("çççç-ã"); }, "/ã/çççç"},
      {"ZeroPad", [] { return ZeroPad(1234, 9); }, "000001234"},
      {"ZeroPad", [] { return ZeroPad(-5, 9); }, "0000000-5"},
      {"ZeroPad", [] { return ZeroPad(1234567890, 9); }, "234567890"},
      {"ZeroPad", [] { return ZeroPad(-2147483648LL, 9); }, "147483648"},
      {"FormatInvoiceNumber", [] { return FormatInvoiceNumber(1234); }, "Nº. 000.001.234"},
      {"FormatInvoiceNumber", [] { return FormatInvoiceNumber(0); }, "Nº. 000.000.000"},
      {"FormatInvoiceNumber", [] { return FormatInvoiceNumber(-5); }, "Nº. 000.000.0-5"},
      {"FormatSeries", [] { return FormatSeries("1"); }, "SÉRIE 001"},
      {"FormatSeries", [] { return FormatSeries("1234"); }, "SÉRIE 1234"},
      {"FormatSeries", [] { return FormatSeries("-1"); }, "SÉRIE -001"},
      {"FormatSeries", [] { return FormatSeries("0"); }, "SÉRIE 000"},
      {"FormatSeries", [] { return FormatSeries("0x1F"); }, "SÉRIE 031"},
      {"FormatSeries", [] { return FormatSeries("-2147483648"); }, "SÉRIE -2147483648"},
      {"FormatSeries", [] { return FormatSeries(""); }, "fails: integer ''"},
      {"FormatSeries", [] { return FormatSeries("1.0"); }, "fails: integer '1.0'"},
      {"FormatSeries", [] { return FormatSeries("1º"); }, "fails: integer '1\u00ba'"},
      {"ApplyMask CNPJ", [] { return ApplyMask(kCnpjMask, "12345678000100"); },
       "12.345.678/0001-00"},
      {"ApplyMask CNPJ", [] { return ApplyMask(kCnpjMask, "12345678900"); }, "12.345.678/900 -  "},
      {"ApplyMask CNPJ", [] { return ApplyMask(kCnpjMask, ""); }, cnpj_empty},
      {"ApplyMask CNPJ", [] { return ApplyMask(kCnpjMask, "1234567800010012"); },
       "12.345.678/0001-0012"},
      {"ApplyMask CNPJ", [] { return ApplyMask(kCnpjMask, "12.345.678/0001-00"); },
       "12..34.5.6/78/0-001-00"},
      {"ApplyMask CPF", [] { return ApplyMask(kCpfMask, "12345678900"); }, "123.456.789-00"},
      {"ApplyMask CPF", [] { return ApplyMask(kCpfMask, ""); }, "   .   .   -  "},
      {"ApplyMask CPF", [] { return ApplyMask(kCpfMask, "1234"); }, "123.4  .   -  "},
      {"ApplyMask CPF", [] { return ApplyMask(kCpfMask, "ÇÃ€4"); }, "ÇÃ€.4  .   -  "},
      {"ApplyMask CPF", [] { return ApplyMask(kCpfMask, "123ção7890123"); }, "123.ção.789-0123"},
      {"ApplyMask key", [] { return ApplyMask(kAccessKeyMask, "0"); }, "0" + std::string(53, ' ')},
      {"ApplyMask key", [] { return ApplyMask(kAccessKeyMask, ""); }, std::string(54, ' ')},
      {"ApplyMask key",
       [] { return ApplyMask(kAccessKeyMask, "43241212345678000190550010000012341000012345"); },
       "4324 1212 3456 7800 0190 5500 1000 0012 3410 0001 2345"},
  };
  // The operation name in the failure message tells which function a failing row belongs to.
  for (const auto& c : cases) EXPECT_EQ(Outcome(c.call), c.expected) << c.operation;
}

// Saves the shared separators before each test and restores them after, so a test's changes do not
// reach the next one.
class OtherSeparatorsTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = CurrentSeparators(); }
  // TearDown runs after a test whose expectations failed as well, so the defaults come back either
  // way.
  void TearDown() override { CurrentSeparators() = saved_; }

 private:
  Separators saved_;
};

TEST_F(OtherSeparatorsTest, ThousandsAndDateSeparatorsComeFromOnePlace) {
  CurrentSeparators().thousands = ',';
  // With "," as the thousands separator the output cannot tell groups from the fixed decimal mark.
  EXPECT_EQ(FormatMoney("1234.5"), "1,234,50");
  CurrentSeparators().date = '-';
  // The CNPJ mask's "/" prints as the date separator, so it follows the change.
  EXPECT_EQ(ApplyMask(kCnpjMask, "12345678000100"), "12.345.678-0001-00");
  // The date formatter always writes "/".
  EXPECT_EQ(FormatIsoDate("2024-03-15"), "15/03/2024");
}

}  // namespace
}  // namespace invoice
