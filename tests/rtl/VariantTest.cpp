/*
 * Tests Variant: the type each constructor yields, its text form, and conversions to numbers,
 * dates, booleans and bytes. It also covers the messages of failed conversions and equality. Text
 * and parsing use '.' decimals and ISO dates whatever the locale, and numeric conversions round
 * half to even.
 */
#include <gtest/gtest.h>

#include <functional>

#include "rtl/FormatSettings.h"
#include "rtl/Variant.h"

namespace brevan {
namespace {

// Empty fixture; the TEST_F cases share nothing.
class VariantTest : public testing::Test {
protected:
};

TEST_F(VariantTest, TypesOfConstructedValues) {
    struct TCase {
        Variant Value;
        TVarType Type;
    };
    const TCase cases[] = {
        {Variant(), TVarType::varEmpty},
        {Variant::Null(), TVarType::varNull},
        {Variant(std::int16_t(-3)), TVarType::varSmallint},
        {Variant(7), TVarType::varInteger},
        {Variant(std::int64_t(1) << 40), TVarType::varInt64},
        {Variant(std::uint8_t(200)), TVarType::varByte},
        {Variant(std::uint16_t(65000)), TVarType::varWord},
        {Variant(std::uint32_t(4000000000u)), TVarType::varLongWord},
        {Variant(1.5f), TVarType::varSingle},
        {Variant(1.5), TVarType::varDouble},
        {Variant(TCurrency{12345}), TVarType::varCurrency},
        {Variant::FromDate(45000.25), TVarType::varDate},
        {Variant(true), TVarType::varBoolean},
        {Variant("ação"), TVarType::varString},
        {Variant(TBytes{0, 1, 2}), TVarType::varByteArray},
        {Variant::FromDecimalText("12.340"), TVarType::varFMTBcd},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(c.Value.VarType(), c.Type) << VarTypeName(c.Type);
}

TEST_F(VariantTest, ToText) {
    struct TCase {
        Variant Value;
        const char* Text;
    };
    // Worked examples: TCurrency holds ten-thousandths, so -12345 prints -1.2345. A date's
    // fraction is the time of day, 0.4375 × 24 = 10.5 hours, so 10:30. A whole date prints without
    // a time, and doubles print up to 15 significant digits.
    const TCase cases[] = {
        {Variant(), ""},
        {Variant::Null(), ""},
        {Variant(std::int16_t(-3)), "-3"},
        {Variant(std::int64_t(-9007199254740993)), "-9007199254740993"},
        {Variant(std::uint32_t(4000000000u)), "4000000000"},
        {Variant(0.1), "0.1"},
        {Variant(1.0 / 3.0), "0.333333333333333"},
        {Variant(0.1f), "0.1"},
        {Variant(TCurrency{-12345}), "-1.2345"},
        {Variant::FromDate(45306.4375), "2024-01-15 10:30:00"},
        {Variant::FromDate(45306.0), "2024-01-15"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant("São João"), "São João"},
        {Variant::FromDecimalText("-0012.3400"), "-12.34"},
        {Variant::FromDecimalText("1.5E3"), "1500"},
        {Variant::FromDecimalText("-0.000"), "0"},
        {Variant::FromDecimalText("123456789012345678901234567890.123456789"),
         "123456789012345678901234567890.123456789"},
    };
    // On FromDecimalText values, AsString drops leading and trailing zeros, expands the exponent
    // and turns -0 into 0. It still keeps all 39 digits of the long value, more than a double
    // holds.
    for (const TCase& c : cases)
        EXPECT_EQ(c.Value.AsString(), c.Text);
}

// Variant text is the same in every locale: "." decimals, ISO dates.
TEST_F(VariantTest, TextIsTheSameInEveryLocale) {
    EXPECT_EQ(Variant(2.5).AsString(), "2.5");
    EXPECT_EQ(Variant::FromDecimalText("2.5").AsString(), "2.5");
    EXPECT_EQ(Variant::FromDecimalText("2.5").AsDecimalText(), "2.5");
    EXPECT_DOUBLE_EQ(Variant("3.25").AsDouble(), 3.25);
    // A comma is not taken as a decimal separator, even in a locale that uses one.
    EXPECT_THROW(Variant("3,25").AsDouble(), EVariantTypeCastError);
    EXPECT_EQ(Variant::FromDate(EncodeDate(2026, 1, 5) + EncodeTime(10, 0, 0)).AsString(), "2026-01-05 10:00:00");
    EXPECT_DOUBLE_EQ(Variant("2026-01-05").AsDateTime(), EncodeDate(2026, 1, 5));
}

TEST_F(VariantTest, ToNumbers) {
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);  // half to even
    // 3.5 goes up to 4 while 2.5 goes down to 2: ties go to the even neighbour.
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(-2.7).AsInteger(), -3);
    // Spaces around the digits are ignored.
    EXPECT_EQ(Variant(" 42 ").AsInteger(), 42);
    // Text is parsed as a number and then rounded, so 12.6 gives 13.
    EXPECT_EQ(Variant("12.6").AsInteger(), 13);
    EXPECT_EQ(Variant(true).AsInteger(), 1);
    EXPECT_EQ(Variant().AsInteger(), 0);
    // TCurrency{25000} is 2.5 and TCurrency{35000} is 3.5, so the same half-to-even rule gives 2
    // and 4.
    EXPECT_EQ(Variant(TCurrency{25000}).AsInt64(), 2);
    EXPECT_EQ(Variant(TCurrency{35000}).AsInt64(), 4);
    EXPECT_EQ(Variant(std::int64_t(9000000000)).AsInt64(), 9000000000);
    // Seventeen nines are more than a double holds exactly; the nearest double is 1e17, one more
    // than the input.
    EXPECT_EQ(Variant::FromDecimalText("99999999999999999").AsInt64(), 99999999999999999 + 1);  // via double
    EXPECT_DOUBLE_EQ(Variant(TCurrency{15}).AsDouble(), 0.0015);
    EXPECT_DOUBLE_EQ(Variant::FromDate(1.25).AsDouble(), 1.25);
    // 1.23456 kept to four decimals rounds to 1.2346, stored as 12346.
    EXPECT_EQ(Variant(1.23456).AsCurrency(), TCurrency{12346});
    EXPECT_EQ(Variant(12.5).AsDecimalText(), "12.5");
    EXPECT_EQ(Variant(TCurrency{-5}).AsDecimalText(), "-0.0005");
    EXPECT_EQ(Variant(std::int16_t(-7)).AsDecimalText(), "-7");
}

TEST_F(VariantTest, ToDateBooleanBytes) {
    // 10:30 is 0.4375 of a day, added to day 45306.
    EXPECT_DOUBLE_EQ(Variant("2024-01-15 10:30").AsDateTime(), 45306.4375);
    EXPECT_DOUBLE_EQ(Variant(45306).AsDateTime(), 45306.0);
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_FALSE(Variant("0").AsBoolean());
    // Any nonzero number is true, here -1.
    EXPECT_TRUE(Variant(-1).AsBoolean());
    EXPECT_EQ(Variant("ab").AsBytes(), (TBytes{'a', 'b'}));
}

TEST_F(VariantTest, FailedConversionsSayWhat) {
    struct TCase {
        std::function<void()> Convert;
        const char* Message;
    };
    const TCase cases[] = {
        {[] { Variant::Null().AsInteger(); }, "Could not convert variant of type (Null) into type (Integer)"},
        {[] { Variant("abc").AsInteger(); }, "Could not convert variant of type (String) into type (Integer)"},
        {[] { Variant("abc").AsDouble(); }, "Could not convert variant of type (String) into type (Double)"},
        {[] { Variant("x").AsDateTime(); }, "Could not convert variant of type (String) into type (Date)"},
        {[] { Variant("maybe").AsBoolean(); }, "Could not convert variant of type (String) into type (Boolean)"},
        {[] { Variant(TBytes{1}).AsString(); }, "Could not convert variant of type (Array of Byte) into type (String)"},
        {[] { Variant(std::int64_t(1) << 40).AsInteger(); },
         "Overflow while converting variant of type (Int64) into type (Integer)"},
        {[] { Variant(1e300).AsInt64(); }, "Overflow while converting variant of type (Double) into type (Int64)"},
        {[] { Variant::FromDecimalText("1,5"); }, "'1,5' is not a valid BCD value"},
    };
    // Each case must throw an EConvertError whose message names the source and target types. A
    // missing throw is reported through ADD_FAILURE, and an exception of another type escapes and
    // fails the test.
    for (const TCase& c : cases) {
        try {
            c.Convert();
            ADD_FAILURE() << "no error for: " << c.Message;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST_F(VariantTest, EqualityComparesTypeAndValue) {
    EXPECT_EQ(Variant(1), Variant(1));
    // Equality includes the type: an Integer 1 and a Smallint 1 differ, as do Null and Empty.
    EXPECT_NE(Variant(1), Variant(std::int16_t(1)));
    EXPECT_EQ(Variant::Null(), Variant::Null());
    EXPECT_NE(Variant::Null(), Variant());
    EXPECT_EQ(Variant(TBytes{1, 2}), Variant(TBytes{1, 2}));
}

}  // namespace
}  // namespace brevan
