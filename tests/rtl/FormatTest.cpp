/*
 * Checks Format's printf-like items, FormatFloat pictures, FloatToStr and FloatToStrF, IntToStr
 * and IntToHex, and the text-to-number parsers against tables of expected text. Arguments arrive
 * as FormatArg values: integers, texts, chars, doubles and exact decimal text from
 * FormatArg::Decimal. The settings passed in supply the decimal, thousand and currency text, and
 * Euro() swaps them to show none is built in. Failures are EConvertError, whose message quotes the
 * whole format or the input. Halves round away from zero throughout, so 2.5 gives 3 and -2.5 gives
 * -3.
 */
#include "rtl/Exception.h"
#include "rtl/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace brevan {

namespace {

struct FormatCase {
    const char* fmt;
    std::vector<FormatArg> args;
    const char* expected;
};

// Hands the case's arguments to Format as a span over its vector.
std::string FormatWith(const FormatCase& c, const TFormatSettings& fs) {
    return Format(c.fmt, std::span<const FormatArg>(c.args), fs);
}

// Comma decimals, dot thousands, and a euro sign that the %m results show after the number with a
// space, keeping the leading minus on negatives.
TFormatSettings Euro() {
    TFormatSettings fs = CFormatSettings();
    fs.DecimalSeparator = ",";
    fs.ThousandSeparator = ".";
    fs.CurrencyString = "€";
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    return fs;
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(Format, IntegersTextsIndexesAndWidths) {
    // A width pads with spaces, '-' aligns left, and a narrow width never cuts the text. A
    // precision on %d pads digits with zeros after the sign. %x and %u read a negative int as 32
    // bits and an int64 as 64 bits. "N:" picks argument N, and later items carry on from N+1 (b a
    // b). '*' takes the width from the next argument, and a negative width aligns left. %s widths
    // count characters, not UTF-8 bytes.
    const FormatCase cases[] = {
        {"%s=%d", {"a", 5}, "a=5"},
        {"%d", {-42}, "-42"},
        {"[%5d]", {42}, "[   42]"},
        {"[%-5d]", {42}, "[42   ]"},
        {"[%2d]", {12345}, "[12345]"},
        {"%.5d", {-42}, "-00042"},
        {"%3.5d", {7}, "00007"},
        {"%x %.4x", {255, 255}, "FF 00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%u %d", {std::numeric_limits<uint64_t>::max(), std::numeric_limits<int64_t>::min()},
         "18446744073709551615 -9223372036854775808"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%0:s%0:s", {"x"}, "xx"},
        {"[%*d]", {5, 42}, "[   42]"},
        {"[%*d]", {-4, 7}, "[7   ]"},
        {"[%-*.*f]", {8, 1, 3.14159}, "[3.1     ]"},
        {"100%% %s", {"ok"}, "100% ok"},
        {"", {}, ""},
        {"no specs", {1}, "no specs"},
        {"%S|%D|%X", {"up", 3, 10}, "up|3|A"},
        {"%s", {'c'}, "c"},
        {"%.3s", {"açã€x"}, "açã"},
        {"[%5s]", {"ção"}, "[  ção]"},
        {"[%-4.2s]", {"€€€"}, "[€€  ]"},
        {"%.0s|", {"abc"}, "|"},
        {"%3:-6d|", {0, 0, 0, 12}, "12    |"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatWith(c, CFormatSettings()), c.expected) << c.fmt;
    // The braced-list overload takes std::string and std::string_view arguments directly.
    EXPECT_EQ(Format("%s-%s", {std::string("temp"), std::string_view("view")}, CFormatSettings()), "temp-view");
}

TEST(Format, Floats) {
    // %f defaults to two decimals and rounds as the shortest decimal text reads: 1.005 gives 1.01
    // and 2.675 gives 2.68. A value that rounds to zero loses its minus. 1e17 still prints fixed,
    // but 1e19 falls back to 1E19. %e shows 15 significant digits with a three-digit signed
    // exponent, %g drops trailing zeros, and %n groups thousands.
    const FormatCase cases[] = {
        {"%f", {1.005}, "1.01"},
        {"%f", {2.675}, "2.68"},
        {"%.3f", {2.0 / 3}, "0.667"},
        {"%f", {-0.001}, "0.00"},
        {"%.0f|%.0f|%.0f", {2.5, -2.5, 0.49}, "3|-3|0"},
        {"%.1f", {1e17}, "100000000000000000.0"},
        {"%f", {1e19}, "1E19"},
        {"%e", {1000.0}, "1.00000000000000E+003"},
        {"%.3e", {-0.00012345}, "-1.23E-004"},
        {"%e", {0.0}, "0.00000000000000E+000"},
        {"%g|%g|%g", {0.5, 100.0, 1.0 / 3}, "0.5|100|0.333333333333333"},
        {"%g", {1e-6}, "1E-006"},
        {"%.3g", {1234.5}, "1.23E003"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-1234.5}, "-1,235"},
        {"%n", {999.999}, "1,000.00"},
        {"[%10.2f]", {-3.14159}, "[     -3.14]"},
        {"[%2:12.2f]", {0, "x", 3.14159}, "[        3.14]"},
        {"%f %e", {NaN, Inf}, "NAN INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatWith(c, CFormatSettings()), c.expected) << c.fmt;

    // The settings' separators and currency layout apply: the euro sign follows the amount, and
    // %.0m rounds 7.5 to 8.
    const FormatCase euro[] = {
        {"%.2f", {3.14159}, "3,14"},
        {"%n", {1234567.5}, "1.234.567,50"},
        {"%m", {1234.5}, "1.234,50 €"},
        {"%m", {-1234.5}, "-1.234,50 €"},
        {"%.0m", {7.5}, "8 €"},
        {"%g", {0.25}, "0,25"},
    };
    for (const auto& c : euro) EXPECT_EQ(FormatWith(c, Euro()), c.expected) << c.fmt;
}

TEST(Format, ExactDecimalsAreLaidOutFromTheirOwnDigits) {
    using D = FormatArg;
    // Decimal arguments are laid out from their own digits, so 20-digit integers and long
    // fractions stay exact. 9999999999999999.995 carries up to 10000000000000000.00, and a
    // negative that rounds to zero loses its sign. %e still gives 15 digits. %g without a
    // precision prints the text as written, trailing zeros included.
    const FormatCase cases[] = {
        {"%f", {D::Decimal("12345678901234567890")}, "12345678901234567890.00"},
        {"%.0f|%.3f", {D::Decimal("-1234567890123456.5"), D::Decimal("0.1234567890123456789")},
         "-1234567890123457|0.123"},
        {"%.2f", {D::Decimal("9999999999999999.995")}, "10000000000000000.00"},
        {"%.2f", {D::Decimal("-0.0049999999999999999")}, "0.00"},
        {"%.12f", {D::Decimal("1234567890123456.7800000000")}, "1234567890123456.780000000000"},
        {"%n", {D::Decimal("-12345678901234567.891")}, "-12,345,678,901,234,567.89"},
        {"%.4n", {D::Decimal("1234567890123456.78901")}, "1,234,567,890,123,456.7890"},
        {"%m", {D::Decimal("12345678901234567.125")}, "12,345,678,901,234,567.13"},
        {"%e|%.3e", {D::Decimal("12345678901234567890"), D::Decimal("-0.00012345678901234567")},
         "1.23456789012346E+019|-1.23E-004"},
        {"%g|%.5g|%.25g", {D::Decimal("-98765432109.8765432100"), D::Decimal("98765432109.87654321"),
                            D::Decimal("98765432109.87654321")},
         "-98765432109.8765432100|9.8765E010|98765432109.87654321"},
        {"[%30.2f]", {D::Decimal("1234567890123456.789")}, "[           1234567890123456.79]"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatWith(c, CFormatSettings()), c.expected) << c.fmt;
    // The largest allowed count of significant digits still formats in full.
    const std::string nines(MaxDecimalDigits, '9');
    EXPECT_EQ(Format("%.1f", {D::Decimal(nines)}, CFormatSettings()), nines + ".0");

    // The settings' separators, as for floats.
    const FormatCase euro[] = {
        {"%.3f", {D::Decimal("1234567890123456.7895")}, "1234567890123456,790"},
        {"%n", {D::Decimal("12345678901234567.5")}, "12.345.678.901.234.567,50"},
        {"%m", {D::Decimal("-1234567890123456.75")}, "-1.234.567.890.123.456,75 €"},
        {"%g", {D::Decimal("1234567890123456.7800")}, "1234567890123456,7800"},
    };
    for (const auto& c : euro) EXPECT_EQ(FormatWith(c, Euro()), c.expected) << c.fmt;

    // Items that take no float take no decimal either; too many digits are refused.
    for (const char* fmt : {"%d", "%s", "%x", "%u"}) {
        const std::vector<FormatArg> args = {D::Decimal("12345678901234567890")};
        EXPECT_THROW(Format(fmt, std::span<const FormatArg>(args), CFormatSettings()), EConvertError) << fmt;
    }
    // tooLong has 81 significant digits, one past the limit, and 1.5E20 is not in plain form; %f
    // and %g refuse both.
    const std::string tooLong = "1." + std::string(80, '1');
    const std::pair<const char*, std::string> refused[] = {{"%f", tooLong}, {"%f", "1.5E20"}, {"%g", "1.5E20"}};
    for (const auto& [fmt, text] : refused) {
        const std::vector<FormatArg> args = {D::Decimal(text)};
        try {
            Format(fmt, std::span<const FormatArg>(args), CFormatSettings());
            ADD_FAILURE() << fmt << " formatted " << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + text + "' is not a decimal number of at most 80 significant digits");
        }
    }
    EXPECT_EQ(Format("%g", {D::Decimal(tooLong)}, CFormatSettings()), tooLong);  // as given, however long
}

TEST(DecimalText, PlainFormAndSignificantDigits) {
    struct Case {
        const char* text;
        bool plain;
        int significant;
    };
    // Plain form is an optional minus, digits, then optionally '.' and more digits. Significant
    // digits skip leading zeros and trailing fraction zeros, but not the integer part's own zeros:
    // 1200 has 4, 0.0012300 has 3, and -1234567890123456.78000 has 18.
    const Case cases[] = {
        {"0", true, 0},
        {"-0.000", true, 0},
        {"12345678901234567890", true, 20},
        {"1200", true, 4},
        {"0.0012300", true, 3},
        {"-1234567890123456.7800000000", true, 18},
        {"10000000000000000.0000000000", true, 17},
        {"1.5E20", false, 0},
        {".5", false, 0},
        {"5.", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1.2.3", false, 0},
        {"NaN", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlainDecimal(c.text), c.plain) << c.text;
        if (c.plain) {
            EXPECT_EQ(SignificantDigits(c.text), c.significant) << c.text;
        }
    }
}

TEST(Format, ErrorsNameTheWholeFormat) {
    struct ErrorCase {
        const char* fmt;
        std::vector<FormatArg> args;
        bool missing;
    };
    // Without a missing argument, the item is invalid or does not fit its argument. The cases are
    // a wrong type, an unknown letter, a trailing '%', an index with no letter, a non-integer '*',
    // %p, or an oversized width. The missing cases have too few arguments, an index past the end,
    // or a '*' that uses up the only argument.
    const ErrorCase cases[] = {
        {"%d", {"a"}, false},      {"%s", {5}, false},       {"%f", {5}, false},
        {"%d", {1.5}, false},      {"%d", {true}, false},    {"%s", {2.5}, false},
        {"%k", {1}, false},        {"abc%", {}, false},      {"%5", {1}, false},
        {"%*d", {"x", 5}, false},  {"%p", {1}, false},       {"%9999999d", {1}, false},
        {"%d %d", {1}, true},      {"%2:d", {1, 2}, true},   {"%*d", {5}, true},
        {"%s", {}, true},
    };
    for (const auto& c : cases) {
        try {
            Format(c.fmt, std::span<const FormatArg>(c.args), CFormatSettings());
            ADD_FAILURE() << c.fmt;
        } catch (const EConvertError& e) {
            const std::string expected = c.missing
                                             ? "No argument for format '" + std::string(c.fmt) + "'"
                                             : "Format '" + std::string(c.fmt) + "' invalid or incompatible with argument";
            EXPECT_EQ(e.Message(), expected);
        }
    }
}

TEST(Format, UsesTheFormatsItIsGiven) {
    TFormatSettings comma = CFormatSettings();
    comma.DecimalSeparator = ",";
    EXPECT_EQ(Format("%.1f", {1.5}, comma), "1,5");
    EXPECT_EQ(FloatToStr(2.25, comma), "2,25");
    EXPECT_EQ(StrToFloat("2,5", comma), 2.5);
    EXPECT_EQ(FormatFixed("%.1f", {1.5}), "1.5");  // the same text in every locale
}

TEST(FormatFloat, PicturesSectionsAndRounding) {
    struct Case {
        const char* picture;
        double value;
        const char* expected;
    };
    // '0' forces a digit, '#' shows one only when needed, a ',' turns on grouping, and other text
    // is literal. Doubles keep 15 significant digits and pad the rest with zeros. Sections are
    // split by ';' as positive, negative (without its minus) and zero. The zero section applies
    // when the value rounds to zero at the first section's decimals, and an empty section falls
    // back to the first. E+ always signs the exponent, while E- signs only negative exponents.
    const Case cases[] = {
        {"0.00", 1.005, "1.01"},
        {"0.00", 2.675, "2.68"},
        {"0.00", -1.005, "-1.01"},
        {"0.00", -0.001, "0.00"},
        {"0", 0.5, "1"},
        {"0", -0.5, "-1"},
        {"0", 2.5, "3"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", -1234.5, "-1,235"},
        {"#,##0", 999.5, "1,000"},
        {"#.##", 0.5, ".5"},
        {"0.##", 1, "1"},
        {"0.##", 1.2, "1.2"},
        {"0.0#", 3, "3.0"},
        {"#", 0, ""},
        {"000", 7, "007"},
        {"000-000", 12345, "012-345"},
        {"0", 123456789012345678.0, "123456789012346000"},
        {"0.00", 1e20, "1E20"},
        {"0.00;(0.00)", -5.5, "(5.50)"},
        {"0.00;(0.00);\"zero\"", 0, "zero"},
        {"0.00;(0.00);\"zero\"", 0.001, "zero"},
        {"0.00;(0.00);\"zero\"", -0.001, "zero"},
        {"0.00;;\"nil\"", -2, "-2.00"},
        {"0.00;-0.00;", 0, "0.00"},
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E-00", 1234.5, "1.23E03"},
        {"0.00e-0", 0.000123, "1.23e-4"},
        {"##0.0E+0", 1234.5, "123.5E+1"},
        {"0.0E+00", 0, "0.0E+00"},
        {"\"R$ \"#,##0.00", 1234.5, "R$ 1,234.50"},
        {"'#'0 'pcs'", 5, "#5 pcs"},
        {"0.00 \"a;b\"", 1, "1.00 a;b"},
        {"", 1.5, "1.5"},
        {"0.00", NaN, "NAN"},
        {"0.00", -Inf, "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(c.picture, c.value, CFormatSettings()), c.expected) << c.picture << " " << c.value;
    }
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, Euro()), "1.234,50");
    // Clearing ThousandSeparator turns the grouping in the picture off.
    TFormatSettings noThousands = CFormatSettings();
    noThousands.ThousandSeparator.clear();
    EXPECT_EQ(FormatFloat("#,##0", 1234567, noThousands), "1234567");
}

TEST(FloatToStr, GeneralFormatWith15Digits) {
    struct Case {
        double value;
        const char* expected;
    };
    // General form with 15 significant digits: 0.1+0.2 prints 0.3. Up to 15 integer digits stay
    // fixed, so 1e15 turns to 1E15. Small values stay fixed down to 0.00001. Exponents have no
    // padding or plus sign, and -0.0 prints 0.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {100, "100"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1.5E-7"},
        {1e100, "1E100"},
        {5e-324, "4.94065645841247E-324"},
        {46023, "46023"},
        {NaN, "NAN"},
        {Inf, "INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, CFormatSettings()), c.expected) << c.value;
    EXPECT_EQ(FloatToStr(1.5, Euro()), "1,5");

    // The precision caps significant digits: 345.6789 at 5 becomes 345.68, then pads to three
    // decimals. 123456 needs six integer digits, more than 5, so it falls back to exponent form.
    // For ffExponent the digits value is the minimum exponent width.
    EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2, CFormatSettings()), "1234.57");
    EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 1, CFormatSettings()), "1,234.6");
    EXPECT_EQ(FloatToStrF(345.6789, ffFixed, 5, 3, CFormatSettings()), "345.680");
    EXPECT_EQ(FloatToStrF(123456, ffFixed, 5, 2, CFormatSettings()), "1.2346E5");
    EXPECT_EQ(FloatToStrF(1000, ffExponent, 4, 2, CFormatSettings()), "1.000E+03");
    // CurrToStr rounds to four decimals and prints 1e15 in fixed form.
    EXPECT_EQ(CurrToStr(1.23456, CFormatSettings()), "1.2346");
    EXPECT_EQ(CurrToStr(1e15, CFormatSettings()), "1000000000000000");
    for (double v : {0.1, 123.456, 1e-7, -98765.4321, 46023.5}) {
        EXPECT_EQ(StrToFloat(FloatToStr(v, CFormatSettings()), CFormatSettings()), v);
    }
}

// Fifteen significant digits are the value correctly rounded, whether its
// shortest form is short (prices, quantities) or needs all 17 digits.
TEST(FloatToStr, FifteenDigitsAreTheValueCorrectlyRounded) {
    // A fixed seed makes the 100000 values repeatable. Even steps give short decimals: an integer
    // below 2e9 over a power of ten up to 1e8. Odd steps give random 53-bit mantissas scaled by
    // 2^-260 to 2^139.
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 100000; ++i) {
        const double v = i % 2 == 0 ? static_cast<double>(random() % 2000000000) / std::pow(10.0, random() % 9)
                                    : std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 400) - 260);
        char exact[64];
        // Forty significant digits show whether the 16th digit onward is exactly 5 followed by
        // zeros, which is a tie at 15 digits.
        std::snprintf(exact, sizeof exact, "%.39E", v);
        if (std::string_view(exact + 16, 25).find_first_not_of('0', 1) == std::string_view::npos && exact[16] == '5')
            continue;  // a tie: the C library rounds it to even, we away from zero
        char expected[32];
        // The C library's %.14E gives the same 15 significant digits. Exponents are compared as
        // integers because the two write different exponent widths.
        std::snprintf(expected, sizeof expected, "%.14E", v);
        const std::string ours = FloatToStrF(v, ffExponent, 15, 3, CFormatSettings());
        const size_t ourE = ours.find('E');
        const char* theirE = std::strchr(expected, 'E');
        ASSERT_EQ(ours.substr(0, ourE), std::string(expected, static_cast<size_t>(theirE - expected))) << v;
        ASSERT_EQ(std::stoi(ours.substr(ourE + 1)), std::atoi(theirE + 1)) << v;
    }
}

TEST(IntToStr, DecimalAndHex) {
    EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(IntToStr(0), "0");
    // The digits argument is a minimum width: a negative int still shows 8 hex digits and an int64
    // shows 16, and zero at width 0 shows "0".
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t{-1}, 0), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(0xABCu, 1), "ABC");
}

TEST(StrToInt, AcceptsDelphiIntegerText) {
    struct Case {
        const char* text;
        int value;
    };
    // Allowed: an optional sign, leading spaces, and a '$', '0x' or 'x' hex prefix. Hex up to 32
    // bits wraps, so $FFFFFFFF is -1, but decimal outside the int range fails. On failure the
    // output keeps 77 and the Def form returns its default.
    const Case good[] = {
        {"0", 0},          {"123", 123},         {"-123", -123},         {"+5", 5},
        {"  42", 42},      {"$FF", 255},         {"0x1f", 31},           {"x10", 16},
        {"-$10", -16},     {"007", 7},           {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},                {"$FFFFFFFF", -1},
        {"$7FFFFFFF", 2147483647},
    };
    for (const auto& c : good) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    for (const char* bad : {"", " ", "12 ", "1.5", "abc", "2147483648", "-2147483649", "$", "0x", "--1",
                            "1e3", "$100000000", "+", "1_000", "٣"}) {
        int v = 77;
        EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
        EXPECT_EQ(v, 77);
        EXPECT_EQ(StrToIntDef(bad, -5), -5);
    }
    // The 64-bit parsers keep the same rules at 64 bits, so one past the maximum gives the
    // default.
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
    try {
        StrToInt("x y");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x y' is not a valid integer value");
    }
    EXPECT_THROW(StrToInt64(""), EConvertError);
}

TEST(StrToFloat, AcceptsDecimalTextWithTheSettingsSeparator) {
    struct Case {
        const char* text;
        double value;
    };
    // Surrounding whitespace, including tab and CR LF, is trimmed, and either side of the point
    // may be empty. Underflow becomes 0, but 1e999 is rejected, as are thousand separators, hex,
    // inf and nan. Only the settings' decimal separator counts, so "1.5" fails under Euro().
    const Case good[] = {
        {"1.5", 1.5},   {" 1.5 ", 1.5},   {"-2", -2},      {"+.5", 0.5},      {"1.", 1},
        {"1e3", 1000},  {"1.5E-3", 0.0015}, {"1e-400", 0}, {"0.1", 0.1},      {"\t-0.25\r\n", -0.25},
        {"1E+2", 100},  {"000.000", 0},
    };
    for (const auto& c : good) EXPECT_EQ(StrToFloat(c.text, CFormatSettings()), c.value) << c.text;
    for (const char* bad : {"", " ", ".", "1,5", "1.2.3", "1e", "e5", "1e+", "abc", "1 2", "1e999", "--1",
                            "0x10", "inf", "nan", "1,000.5", "-"}) {
        double v = 7;
        EXPECT_FALSE(TryStrToFloat(bad, v, CFormatSettings())) << bad;
        EXPECT_EQ(v, 7);
        EXPECT_EQ(StrToFloatDef(bad, -1, CFormatSettings()), -1);
    }
    EXPECT_EQ(StrToFloat("1,5", Euro()), 1.5);
    double v = 0;
    EXPECT_FALSE(TryStrToFloat("1.5", v, Euro()));
    try {
        StrToFloat("abc", CFormatSettings());
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
    }
}

}  // namespace brevan
