// Number text reads and writes the same under a C library locale that writes
// "1,5": only the format settings choose the separators.
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Variant.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <functional>

namespace brevan {

// Each case is built here but run only in the loop, after the comma locale is entered, so every
// result must come from the format settings c alone.
TEST(NumberTextLocale, ConvertersIgnoreTheCLibraryLocale) {
    const TFormatSettings c = CFormatSettings();
    struct Case { const char* conversion; std::function<std::string()> run; const char* expected; };
    // AsInt64 rounds -7.75 to -8 rather than truncating to -7; '1234.5e1' is 12345, doubled to
    // 24690; %n writes 1234.5 with a thousands separator and two decimals.
    const Case cases[] = {
        {"BCD variant AsDouble", [&c] { return FloatToStr(Variant::FromDecimalText("1.5").AsDouble(), c); }, "1.5"},
        {"BCD variant AsInt64", [] { return IntToStr(Variant::FromDecimalText("-7.75").AsInt64()); }, "-8"},
        {"BCD variant AsDecimalText", [] { return Variant::FromDecimalText("0001.250").AsDecimalText(); }, "1.25"},
        {"text variant AsDouble", [&c] { return FloatToStr(Variant(std::string("2.25")).AsDouble(), c); }, "2.25"},
        {"double variant AsString", [] { return Variant(0.125).AsString(); }, "0.125"},
        {"double variant AsDecimalText", [] { return Variant(-3.5).AsDecimalText(); }, "-3.5"},
        {"StrToFloat", [&c] { return FloatToStr(StrToFloat("1234.5e1", c) * 2, c); }, "24690"},
        {"Format %f", [&c] { return Format("%.3f|%g|%n", {1.5, 0.25, 1234.5}, c); }, "1.500|0.25|1,234.50"},
        {"FormatFloat", [&c] { return FormatFloat("#,##0.00", 9876.5, c); }, "9,876.50"},
    };
    test::CommaLocale locale;
    BREVAN_ENTER_COMMA_LOCALE(locale);
    // The conversion name tags a failing case.
    for (const Case& item : cases)
        EXPECT_EQ(item.run(), item.expected) << item.conversion;
}

}  // namespace brevan
