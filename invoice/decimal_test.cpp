/*
 * Tests ParseDecimal and FormatFourDecimals: the accepted syntax, rounding of digits past the
 * fourth decimal, the int64 range limits and the failures. Parsed reduces either outcome to one
 * string, so successes and failures share a table.
 */
#include "invoice/decimal.h"

#include <gtest/gtest.h>

#include "invoice/error.h"

namespace invoice {
namespace {

// A failure shows the error kind's name and the value it carries, which is the text after "."
// became ",", as the "1,234.56" case shows.
std::string Parsed(const std::string& text) {
  try {
    return std::to_string(ParseDecimal(text).units());
  } catch (const ConversionError& e) {
    return std::string("fails: ") + std::string(ConversionError::Name(e.kind())) + " '" +
           e.value() + "'";
  }
}

TEST(DecimalTest, ParseDecimal) {
  struct Case {
    const char* text;
    const char* units;  // ten-thousandths, or the failure
  };
  // Halves go to the even ten-thousandth: 0.00015 keeps digit 1, odd, so it becomes 2; 0.00025
  // keeps 2, even, and stays; 0.000250001 has non-zero digits after the 5 and becomes 3. The
  // negative limit is one unit larger than the positive one.
  const Case cases[] = {
      {"0", "0"},
      {"1234.5", "12345000"},
      {"1234,5", "12345000"},
      {"-7.1", "-71000"},
      {"+2", "20000"},
      {"  3.25  ", "32500"},
      {".", "0"},
      {",", "0"},
      {"5.", "50000"},
      {".5", "5000"},
      {"1E3", "10000000"},
      {"1e-2", "100"},
      {"2.5E+1", "250000"},
      {"1E", "10000"},
      {",E5", "0"},
      {"0.00005", "0"},
      {"0.00015", "2"},
      {"0.00025", "2"},
      {"0.000250001", "3"},
      {"-0.00015", "-2"},
      {"10.123456", "101235"},
      {"000012.50000000000000000000", "125000"},
      {"1E-99999999999999999999", "0"},
      {"922337203685477.5807", "9223372036854775807"},
      {"-922337203685477.5808", "-9223372036854775808"},
      {"922337203685477.5808", "fails: decimal '922337203685477,5808'"},
      {"922337203685477.58075", "fails: decimal '922337203685477,58075'"},
      {"1E16", "fails: decimal '1E16'"},
      {"1E99999999999999", "fails: decimal '1E99999999999999'"},
      {"", "fails: decimal ''"},
      {"-", "fails: decimal '-'"},
      {"E5", "fails: decimal 'E5'"},
      {"abc", "fails: decimal 'abc'"},
      {"1,234.56", "fails: decimal '1,234,56'"},
      {"1 2", "fails: decimal '1 2'"},
      {"1\t", "fails: decimal '1\t'"},
      {"0x10", "fails: decimal '0x10'"},
      {"--1", "fails: decimal '--1'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.text), c.units) << "text: " << c.text;
}

TEST(DecimalTest, ParseWithFallbackNeverFails) {
  const Decimal fallback = Decimal::FromUnits(-1);
  EXPECT_EQ(ParseDecimal("abc", fallback), fallback);
  EXPECT_EQ(ParseDecimal("", fallback), fallback);
  EXPECT_EQ(ParseDecimal("1E30", fallback), fallback);
  EXPECT_EQ(ParseDecimal("3.00", fallback), Decimal::FromUnits(30000));
}

TEST(DecimalTest, FormatFourDecimals) {
  EXPECT_EQ(FormatFourDecimals(Decimal::FromUnits(125000)), "12,5000");
  EXPECT_EQ(FormatFourDecimals(Decimal::FromUnits(0)), "0,0000");
  EXPECT_EQ(FormatFourDecimals(Decimal::FromUnits(1)), "0,0001");
  EXPECT_EQ(FormatFourDecimals(Decimal::FromUnits(-106667)), "-10,6667");
  // The minimum value prints because its magnitude is taken in unsigned arithmetic.
  EXPECT_EQ(FormatFourDecimals(Decimal::FromUnits(INT64_MIN)), "-922337203685477,5808");
}

}  // namespace
}  // namespace invoice
