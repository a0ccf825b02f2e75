/*
 * Checks the BCD conversions. Text is parsed under a given decimal and thousand separator and
 * checked for its resulting precision and scale. Invalid input must produce an exact error text,
 * floats convert to fourteen significant digits, comparison goes by value, and the C library's
 * locale must not change any result.
 */
#include <gtest/gtest.h>

#include "XALDAC/ODBCBcd.h"
#include "rtl/FormatSettings.h"

#include "CommaLocale.h"

namespace brevan {
namespace {

TEST(ODBCBcd, TextToDecimal) {
    // Precision counts the digits kept and Scale the digits after the separator. "12.50" keeps
    // precision 4 and scale 2 although BcdToStr prints "12.5". The leading zeros of "-0012.5" are
    // dropped, giving precision 3. An empty text gives zero with precision 8 and scale 2.
    struct Case {
        const char* Text;
        const char* Decimal;
        const char* Thousand;
        const char* Value;
        int Precision;
        int Scale;
    };
    const Case cases[] = {
        {"", ".", ",", "0", 8, 2},
        {"0", ".", ",", "0", 8, 2},
        {"12.50", ".", ",", "12.5", 4, 2},
        {"-0012.5", ".", ",", "-12.5", 3, 1},
        {"1,234,567.89", ".", ",", "1234567.89", 9, 2},
        {"1.234.567,89", ",", ".", "1234567,89", 9, 2},
        {"0.05", ".", ",", "0.05", 2, 2},
        // More than 11 decimals: cut, not rounded.
        {"1.1234567890199", ".", ",", "1.12345678901", 12, 11},
        // Exponent form: 18 significant digits, 11 decimals, rounded.
        {"1.5E3", ".", ",", "1500", 15, 11},
        {"-2,5e-2", ",", ".", "-0,025", 11, 11},
        {"1.23456789012345678E-3", ".", ",", "0.00123456789", 11, 11},
        {"123456789012345678901234567890123456789012345678901234567890.1234", ".", ",",
         "123456789012345678901234567890123456789012345678901234567890.1234", 64, 4},
    };
    for (const Case& c : cases) {
        TBcd value = StrToBcdChecked(c.Text, c.Decimal, c.Thousand);
        // Printing uses the case's own decimal separator, so the comma cases come back with a
        // comma.
        EXPECT_EQ(BcdToStr(value, c.Decimal), c.Value) << c.Text;
        EXPECT_EQ(value.Precision, c.Precision) << c.Text;
        EXPECT_EQ(value.Scale, c.Scale) << c.Text;
    }
}

// Trailing space, a lone sign, an exponent with no digits and a second separator are all refused.
// The last input has 65 digits, one more than the 64 the longest valid case holds.
TEST(ODBCBcd, InvalidTextNamesTheInput) {
    for (const char* text : {"abc", "1.2.3", "1-2", "-", "12 ", "1e", "1x5E3",
                             "12345678901234567890123456789012345678901234567890123456789012345"}) {
        try {
            StrToBcdChecked(text, ".", ",");
            ADD_FAILURE() << text;
        } catch (const EBcdException& e) {
            // The message repeats the input exactly as given.
            EXPECT_EQ(e.Message(), std::string(text) + " is not a valid BCD value");
        }
    }
}

TEST(ODBCBcd, FloatsUseFourteenSignificantDigits) {
    // For 2/3 * 1e6, fourteen significant digits are six before the point and eight after, so the
    // value rounds up to 666666.66666667.
    const std::pair<double, const char*> cases[] = {
        {0.1, "0.1"},
        {-1234.5678, "-1234.5678"},
        {1.0 / 3.0, "0.33333333333"},  // 14 digits, then cut to 11 decimals
        {2.0 / 3.0 * 1e6, "666666.66666667"},
        {1e20, "100000000000000000000"},
        {0.0, "0"},
    };
    for (auto [x, text] : cases)
        EXPECT_EQ(BcdToStr(FloatToBcdValue(x)), text) << x;
}

TEST(ODBCBcd, SeparatorsApply) {
    EXPECT_EQ(BcdToStr(StrToBcdChecked("1.234,5", ",", ".")), "1234.5");
    EXPECT_EQ(BcdToStr(StrToBcdChecked("-1\xC2\xA0" "234.5", ".", "\xC2\xA0")), "-1234.5");  // no-break space
}

// EXPECT_EQ on TBcd values shows that equality goes by value: "1.50" and "001.5" differ in
// precision and scale but are equal.
TEST(ODBCBcd, CompareIgnoresPrecisionAndScale) {
    EXPECT_EQ(StrToBcdChecked("1.50", ".", ","), StrToBcdChecked("001.5", ".", ","));
    EXPECT_EQ(BcdCompare(StrToBcdChecked("-2", ".", ","), StrToBcdChecked("1", ".", ",")), -1);
    EXPECT_EQ(BcdCompare(StrToBcdChecked("-2", ".", ","), StrToBcdChecked("-10", ".", ",")), 1);
    EXPECT_EQ(BcdCompare(StrToBcdChecked("0.10", ".", ","), StrToBcdChecked("0.09", ".", ",")), 1);
    // The most negative int64 is written as -max - 1 because its magnitude cannot be written as a
    // positive literal; it must match the same number parsed from text.
    EXPECT_EQ(Int64ToBcd(-9223372036854775807LL - 1), StrToBcdChecked("-9223372036854775808", ".", ","));
    EXPECT_DOUBLE_EQ(BcdToDouble(StrToBcdChecked("-12.25", ".", ",")), -12.25);
}

// The C library's locale writing "1,5" changes none of the conversions.
TEST(ODBCBcd, ConversionsIgnoreTheCLibraryLocale) {
    test::CommaLocale locale;
    // Inside this scope the C library uses a comma as its decimal separator, yet every result
    // below must still use a point.
    BREVAN_ENTER_COMMA_LOCALE(locale);
    EXPECT_EQ(BcdToStr(FloatToBcdValue(1.5)), "1.5");
    EXPECT_EQ(BcdToStr(FloatToBcdValue(-1234.0625)), "-1234.0625");
    EXPECT_EQ(BcdToStr(FloatToBcdValue(2.5e-9)), "0.0000000025");
    EXPECT_EQ(BcdToStr(StrToBcdChecked("6.25E-1", ".", ",")), "0.625");
    EXPECT_DOUBLE_EQ(BcdToDouble(StrToBcdChecked("-12.25", ".", ",")), -12.25);
    EXPECT_EQ(BcdToStr(Int64ToBcd(-42)), "-42");
}

}  // namespace
}  // namespace brevan
