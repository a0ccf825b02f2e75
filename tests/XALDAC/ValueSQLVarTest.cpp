/*
 * Unit tests of the value item behind columns and parameters, with no database involved. Fill
 * writes into a TODBCSQLVAR what a fetch would leave there (SQL type, C type, buffer, length and
 * indicator). The getters are then checked for conversions, range checks and error messages.
 * Parameter tests call the setters and inspect the chosen C type, the indicator and the raw buffer
 * through Buffer. Later tests cover changing the data type, streams, and assignment from
 * parameters, TParam records and dataset fields (through TTestField). The last test covers name
 * lookup in a parameter collection, where an OLD_ name takes the value of the plain name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "XALDAC/ODBCDateTime.h"
#include "XALDAC/ODBCParams.h"
#include "rtl/FormatSettings.h"

namespace brevan {
namespace {

class ValueSQLVar : public testing::Test {
protected:

    // An item as a fetch leaves it: described type, C type, buffer, indicator.
    static void Fill(TODBCSQLVAR& item, SQLSMALLINT sqlType, SQLSMALLINT cType, const void* bytes, size_t size) {
        // The data length is set before the memcpy into Data(), which must then have room for size
        // bytes.
        item.SetSQLType(sqlType);
        item.SetCType(cType);
        item.SetDataLength(static_cast<SQLLEN>(size));
        std::memcpy(item.Data(), bytes, size);
        item.SetStrLen_Or_Ind(static_cast<SQLLEN>(size));
    }
    static void FillText(TODBCSQLVAR& item, SQLSMALLINT sqlType, const std::string& text) {
        // Copies the terminating zero too, so the length and indicator count it.
        Fill(item, sqlType, SQL_C_CHAR, text.c_str(), text.size() + 1);
    }
    template <class T>
    static T Buffer(const TODBCSQLVAR& item) {
        T value;
        // Reads the raw buffer as T, after checking that the data length covers sizeof(T).
        EXPECT_GE(item.DataLength(), static_cast<SQLLEN>(sizeof value));
        std::memcpy(&value, item.Data(), sizeof value);
        return value;
    }
    static void ExpectInvalid(const std::function<void()>& action) {
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            // Passes only for an EDatabaseError with exactly this message.
            EXPECT_EQ(e.Message(), "Invalid data conversion");
        }
    }
};

TEST_F(ValueSQLVar, NewItemIsNull) {
    TODBCParam item;
    // A new parameter is null with SQL type 0, reads as an empty string and as 0, and starts with
    // dynamic length.
    EXPECT_TRUE(item.IsNull());
    EXPECT_EQ(item.AsString(), "");
    EXPECT_EQ(item.AsInteger(), 0);
    EXPECT_TRUE(item.AsVariant().IsNull());
    EXPECT_EQ(item.SQLType(), 0);
    EXPECT_TRUE(item.DynamicLength());
}

TEST_F(ValueSQLVar, NumberTextReadsTheSameWhateverTheSeparator) {
    TODBCSQLVAR item;
    FillText(item, SQL_VARCHAR, "1.5");
    // Number text is parsed with a point as the decimal separator, for VARCHAR and NUMERIC alike.
    EXPECT_DOUBLE_EQ(item.AsFloat(), 1.5);
    FillText(item, SQL_NUMERIC, "2.25");  // the driver's text, never localised
    EXPECT_DOUBLE_EQ(item.AsFloat(), 2.25);
    EXPECT_EQ(item.AsVariant(), Variant::FromDecimalText("2.25"));
    FillText(item, SQL_VARCHAR, "abc");
    // Text that is not a number reads as 0.0 instead of throwing.
    EXPECT_DOUBLE_EQ(item.AsFloat(), 0.0);
}

TEST_F(ValueSQLVar, NumericTextColumn) {
    TODBCSQLVAR item;
    FillText(item, SQL_NUMERIC, "12.9");
    // Numeric text is truncated toward zero: 12.9 gives 12, and -12.9 gives -12.
    EXPECT_EQ(item.AsInteger(), 12);
    FillText(item, SQL_NUMERIC, "-12.9");
    EXPECT_EQ(item.AsInteger(), -12);
    // Eighteen digits survive exactly (a double would not keep them).
    FillText(item, SQL_DECIMAL, "1234567890123456.78");
    EXPECT_EQ(item.AsVariant(), Variant::FromDecimalText("1234567890123456.78"));
    EXPECT_EQ(item.AsString(), "1234567890123456.78");
    EXPECT_EQ(BcdToStr(item.AsBcd()), "1234567890123456.78");
    // This value times 10000 does not fit in 64 bits, so the conversion to currency is refused.
    ExpectInvalid([&] { item.AsCurrency(); });  // beyond the currency range
    FillText(item, SQL_DECIMAL, "12345.6789");
    // 12345.6789 × 10000 = 123456789, the integer the currency holds.
    EXPECT_EQ(item.AsCurrency(), TCurrency{123456789});
    FillText(item, SQL_VARCHAR, "12.9");
    // Truncation is allowed for NUMERIC text but not for VARCHAR text, which must be a whole
    // number.
    ExpectInvalid([&] { item.AsInteger(); });
}

TEST_F(ValueSQLVar, BitColumn) {
    TODBCSQLVAR item;
    unsigned char bit = 1;
    Fill(item, SQL_BIT, SQL_C_BIT, &bit, 1);
    EXPECT_TRUE(item.AsBoolean());
    EXPECT_EQ(item.AsVariant(), Variant(true));
    // A bit value has no string form here, so AsString throws.
    ExpectInvalid([&] { item.AsString(); });
}

TEST_F(ValueSQLVar, GettersByCType) {
    TODBCSQLVAR item;
    std::int16_t small = -5;
    Fill(item, SQL_SMALLINT, SQL_C_SSHORT, &small, 2);
    // SQL_C_SSHORT is read as a signed 16-bit value, so -5 keeps its sign in every getter.
    EXPECT_EQ(item.AsInteger(), -5);
    EXPECT_EQ(item.AsLargeInt(), -5);
    EXPECT_EQ(item.AsString(), "-5");
    EXPECT_EQ(item.AsVariant(), Variant(std::int16_t(-5)));
    std::int64_t big = 9000000000;
    Fill(item, SQL_BIGINT, SQL_C_SBIGINT, &big, 8);
    EXPECT_EQ(item.AsLargeInt(), 9000000000);
    EXPECT_EQ(item.AsString(), "9000000000");
    EXPECT_DOUBLE_EQ(item.AsFloat(), 9e9);
    double d = 0.1;
    Fill(item, SQL_DOUBLE, SQL_C_DOUBLE, &d, 8);
    // 0.1 prints in its shortest form, and as currency it is 1000 (0.1 × 10000).
    EXPECT_EQ(item.AsString(), "0.1");
    EXPECT_EQ(item.AsCurrency(), TCurrency{1000});
    SQL_TIMESTAMP_STRUCT ts{2024, 1, 15, 10, 30, 15, 500000000};
    Fill(item, SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts);
    // The timestamp text drops the fraction, and AsInteger gives the whole-day part of the date
    // value, 45306.
    EXPECT_EQ(item.AsString(), "2024-01-15 10:30:15");
    EXPECT_EQ(item.AsInteger(), 45306);
    std::u16string wide = u"Ação";
    // Wide text is UTF-16 in the buffer, with two bytes per unit plus the terminator; AsString
    // returns UTF-8.
    Fill(item, SQL_WVARCHAR, SQL_C_WCHAR, wide.c_str(), (wide.size() + 1) * 2);
    EXPECT_EQ(item.AsString(), "Ação");
    SQLGUID guid{0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
    Fill(item, SQL_GUID, SQL_C_GUID, &guid, sizeof guid);
    // A GUID prints in braces with uppercase hex, and its last eight bytes form the fourth and
    // fifth groups.
    EXPECT_EQ(item.AsString(), "{01234567-89AB-CDEF-0102-030405060708}");
    FillText(item, SQL_VARCHAR, "{01234567-89AB-CDEF-0102-030405060708}");
    // Parsing the same braced text back gives the same bytes.
    SQLGUID read = item.AsGuid();
    EXPECT_EQ(std::memcmp(&guid, &read, sizeof guid), 0);
    // The item still holds the GUID text, now marked SQL_C_NUMERIC, which AsVariant cannot
    // convert.
    item.SetCType(SQL_C_NUMERIC);
    try {
        item.SetName("N");
        item.AsVariant();
        ADD_FAILURE();
    } catch (const EDatabaseError&) {
        ADD_FAILURE() << "must be the base exception";
    } catch (const Exception& e) {
        // This error is a plain Exception, not an EDatabaseError; its message adds the item name
        // and the C type number (2 is SQL_C_NUMERIC), each after \n\r.
        EXPECT_EQ(e.Message(), "Invalid data conversion\n\rN\n\r2");
    }
}

TEST_F(ValueSQLVar, FirebirdLongTextArrivesAsWidenedUtf8) {
    TODBCSQLVAR item;
    // Under Interbase traits, wide long text arrives as UTF-8 bytes, each widened to one UTF-16
    // unit.
    item.Driver = &DriverTraits(drvtInterbase);
    const std::string utf8 = "ação";
    std::u16string widened;
    for (unsigned char byte : utf8)
        widened += static_cast<char16_t>(byte);
    Fill(item, SQL_WLONGVARCHAR, SQL_C_WCHAR, widened.c_str(), (widened.size() + 1) * 2);
    // AsString narrows each unit back to a byte, recovering the UTF-8.
    EXPECT_EQ(item.AsString(), "ação");
    std::u16string proper = u"ação";
    // AsBlob gives proper UTF-16 bytes of the text, not the widened units, and no terminator.
    EXPECT_EQ(item.AsBlob(), TBytes(reinterpret_cast<const unsigned char*>(proper.data()),
                                    reinterpret_cast<const unsigned char*>(proper.data() + proper.size())));
    // Under SQL Server traits the same SQL type is read as ordinary UTF-16.
    item.Driver = &DriverTraits(drvtMsSqlServer);
    std::u16string wide = u"ação";
    Fill(item, SQL_WLONGVARCHAR, SQL_C_WCHAR, wide.c_str(), (wide.size() + 1) * 2);
    EXPECT_EQ(item.AsString(), "ação");
}

TEST_F(ValueSQLVar, IntegersOutOfRangeAreNotCut) {
    TODBCSQLVAR item;
    std::int64_t big = 5000000000;
    Fill(item, SQL_BIGINT, SQL_C_SBIGINT, &big, 8);
    // Values that do not fit 32 signed bits throw instead of wrapping: 5000000000 here, and
    // unsigned 3000000000 next.
    ExpectInvalid([&] { item.AsInteger(); });
    std::uint32_t unsignedValue = 3000000000u;
    Fill(item, SQL_INTEGER, SQL_C_ULONG, &unsignedValue, 4);
    ExpectInvalid([&] { item.AsInteger(); });
    EXPECT_EQ(item.AsLargeInt(), 3000000000);
    EXPECT_EQ(item.AsVariant(), Variant(std::uint32_t(3000000000u)));
    std::uint16_t word = 40000;
    Fill(item, SQL_SMALLINT, SQL_C_USHORT, &word, 2);
    // 40000 fits a Word and an int, but not a signed 16-bit SmallInt.
    EXPECT_EQ(item.AsWord(), 40000);
    EXPECT_EQ(item.AsInteger(), 40000);
    ExpectInvalid([&] { item.AsSmallInt(); });
    FillText(item, SQL_VARCHAR, "70000");
    // Text giving 70000 is out of SmallInt range as well.
    ExpectInvalid([&] { item.AsSmallInt(); });

    TODBCParam param;
    param.SetSQLType(SQL_SMALLINT);
    param.SetAsString("70000");  // sent whole: the driver reports the overflow
    // A SMALLINT parameter given 70000 binds as 32-bit.
    EXPECT_EQ(param.CType(), SQL_C_SLONG);
    param.SetSQLType(SQL_INTEGER);
    param.SetAsLargeInt(5000000000);
    // 5000000000 for an INTEGER parameter binds as 64-bit and is not cut.
    EXPECT_EQ(param.CType(), SQL_C_SBIGINT);
    EXPECT_EQ(param.AsLargeInt(), 5000000000);
}

TEST_F(ValueSQLVar, SettersOfAnUndescribedParameter) {
    TODBCParam param;
    // With no described type, the string setter picks VARCHAR with char data, and SQL_NTS marks
    // the text as zero-terminated.
    param.SetAsString("São Paulo");
    EXPECT_EQ(param.SQLType(), SQL_VARCHAR);
    EXPECT_EQ(param.CType(), SQL_C_CHAR);
    EXPECT_EQ(param.StrLen_Or_Ind(), SQL_NTS);
    EXPECT_EQ(param.AsString(), "São Paulo");

    TODBCParam number;
    number.SetAsInteger(42);
    EXPECT_EQ(number.SQLType(), SQL_INTEGER);
    EXPECT_EQ(number.CType(), SQL_C_SLONG);
    // A fixed-size value gets an indicator of 0 here.
    EXPECT_EQ(number.StrLen_Or_Ind(), 0);
    EXPECT_EQ(Buffer<std::int32_t>(number), 42);

    TODBCParam blob;
    blob.SetAsBlob(TBytes{1, 2, 3});
    EXPECT_EQ(blob.SQLType(), SQL_LONGVARBINARY);
    // A blob is sent at execution time, so its indicator is SQL_DATA_AT_EXEC.
    EXPECT_EQ(blob.StrLen_Or_Ind(), SQL_DATA_AT_EXEC);
    EXPECT_EQ(blob.AsBlob(), (TBytes{1, 2, 3}));
}

TEST_F(ValueSQLVar, SettersConvertByTheDescribedType) {
    TODBCParam param;
    param.SetSQLType(SQL_INTEGER);
    // Blanks around the number are tolerated, while 4x raises EConvertError, not the database
    // error.
    param.SetAsString(" 42 ");
    EXPECT_EQ(param.CType(), SQL_C_SLONG);
    EXPECT_EQ(Buffer<std::int32_t>(param), 42);
    EXPECT_THROW(param.SetAsString("4x"), EConvertError);

    param.SetSQLType(SQL_TYPE_TIMESTAMP);
    param.SetAsDateTime(EncodeDate(2024, 1, 15) + EncodeTime(10, 30, 15, 500));
    SQL_TIMESTAMP_STRUCT ts = Buffer<SQL_TIMESTAMP_STRUCT>(param);
    EXPECT_EQ(ts.second, 15);
    // The 500 ms is dropped, leaving the fraction field at 0.
    EXPECT_EQ(ts.fraction, 0u);
    param.SetAsString("2024-01-15 10:30:15");
    EXPECT_EQ(Buffer<SQL_TIMESTAMP_STRUCT>(param).hour, 10);
    // A failed date parse throws and leaves the parameter null.
    ExpectInvalid([&] { param.SetAsString("not a date"); });
    EXPECT_TRUE(param.IsNull());
    param.SetAsFloat(45306.5);  // the time of day is kept
    // 45306.5 is noon of day 45306, hence hour 12.
    EXPECT_EQ(Buffer<SQL_TIMESTAMP_STRUCT>(param).hour, 12);

    param.SetSQLType(SQL_TYPE_DATE);
    // A DATE parameter gets the ODBC date struct, three 16-bit fields making six bytes, and the
    // .75 time part is dropped.
    param.SetAsDateTime(45306.75);
    EXPECT_EQ(param.CType(), SQL_C_TYPE_DATE);
    EXPECT_EQ(param.DataLength(), 6);

    param.SetSQLType(SQL_DECIMAL);
    param.SetAsFloat(12.345);
    // A DECIMAL parameter takes a float as text.
    EXPECT_EQ(param.CType(), SQL_C_CHAR);
    EXPECT_EQ(param.AsString(), "12.345");
    param.SetAsVariant(Variant::FromDecimalText("1234567890123456.78"));
    // An 18-digit decimal keeps every digit as text.
    EXPECT_EQ(param.AsString(), "1234567890123456.78");

    param.SetSQLType(SQL_SMALLINT);
    param.SetAsInteger(7);
    // An integer that fits binds as 16-bit; 70000 does not fit and binds as 32-bit.
    EXPECT_EQ(param.CType(), SQL_C_SSHORT);
    param.SetAsInteger(70000);  // does not fit: sent whole for the driver to refuse
    EXPECT_EQ(param.CType(), SQL_C_SLONG);

    param.SetSQLType(SQL_LONGVARCHAR);
    param.SetAsMemo("");
    // An empty memo becomes null.
    EXPECT_TRUE(param.IsNull());
    param.SetAsString("texto longo");
    EXPECT_EQ(param.StrLen_Or_Ind(), SQL_DATA_AT_EXEC);
    // Long text goes at execution time; the transfer length of 12 is one more than the 11 bytes of
    // the text.
    EXPECT_EQ(param.TransferLength(), 12);
}

TEST_F(ValueSQLVar, AnExactDecimalIsBoundAsItsWholeTextWhateverTheDescribedType) {
    // Drivers describe a parameter compared with a NUMERIC column as NUMERIC,
    // as text (MariaDB) or as DOUBLE: every digit goes to the server.
    const char* const decimals[] = {"1.123456789012345678", "-12345678901234567890", "0.000000000000123456789"};
    // Type 0 is the SQL type of a parameter never described, as NewItemIsNull shows; DOUBLE too
    // gets the exact text.
    for (const int type : {SQL_NUMERIC, SQL_DECIMAL, SQL_VARCHAR, SQL_WVARCHAR, SQL_DOUBLE, 0})
        for (const char* decimal : decimals) {
            TODBCParam param;
            param.SetSQLType(static_cast<SQLSMALLINT>(type));
            param.SetAsVariant(Variant::FromDecimalText(decimal));
            EXPECT_EQ(param.CType(), SQL_C_CHAR) << type;
            EXPECT_EQ(param.AsString(), decimal) << type;
        }
    TODBCParam whole;
    whole.SetSQLType(SQL_BIGINT);
    whole.SetAsVariant(Variant::FromDecimalText("9007199254740993"));
    // A whole decimal sent to a BIGINT binds as a 64-bit integer, and the value 2^53 + 1 shows
    // that no double lies in between.
    EXPECT_EQ(Buffer<std::int64_t>(whole), 9007199254740993);
}

TEST_F(ValueSQLVar, MsSqlServerDatesAsText) {
    TODBCParam param;
    param.Driver = &DriverTraits(drvtMsSqlServer);
    // Under SQL Server traits, a date sent to a CHAR parameter becomes date-only text, dropping
    // 10:30.
    param.SetSQLType(SQL_CHAR);
    param.SetAsDateTime(EncodeDate(2024, 1, 15) + EncodeTime(10, 30, 0));
    EXPECT_EQ(param.AsString(), "2024-01-15");
    param.SetSQLType(SQL_TYPE_DATE);
    param.SetAsDate(45306.5);
    // For a DATE parameter these traits choose SQL_C_DATE, not SQL_C_TYPE_DATE.
    EXPECT_EQ(param.CType(), SQL_C_DATE);
}

TEST_F(ValueSQLVar, DataTypeStoresTheValueAgainInItsNewForm) {
    TODBCParam param;
    param.SetAsSmallInt(3);
    // Changing the data type converts the stored value: smallint 3 becomes the double 3.0.
    param.SetDataType(ftFloat);
    EXPECT_EQ(param.CType(), SQL_C_DOUBLE);
    EXPECT_DOUBLE_EQ(Buffer<double>(param), 3.0);

    param.SetDataType(ftFMTBcd);
    // ftFMTBcd maps to DECIMAL, with the value held as the text 3.
    EXPECT_EQ(param.SQLType(), SQL_DECIMAL);
    EXPECT_EQ(param.AsString(), "3");

    TODBCParam date;
    date.SetAsFloat(45306.75);
    date.SetDataType(ftDate);
    EXPECT_EQ(date.CType(), SQL_C_TYPE_DATE);
    // Changing to ftDate drops the time part: 45306.75 becomes 45306.
    EXPECT_DOUBLE_EQ(date.AsDateTime(), 45306.0);

    TODBCParam text;
    text.SetAsString("17");
    text.SetDataType(ftInteger);
    EXPECT_EQ(text.CType(), SQL_C_SLONG);
    // The text 17 is parsed when the type changes to ftInteger.
    EXPECT_EQ(Buffer<std::int32_t>(text), 17);

    TODBCParam empty;
    empty.SetDataType(ftString);
    EXPECT_EQ(empty.DataType(), ftString);
    // Setting a type on an empty parameter keeps it null.
    EXPECT_TRUE(empty.IsNull());
}

TEST_F(ValueSQLVar, Streams) {
    TODBCParam param;
    std::istringstream bytes(std::string("\0\1\2", 3));
    param.LoadFromStream(bytes, ftBlob);
    // The stream bytes, zeros included, load whole as a blob and save back unchanged.
    EXPECT_EQ(param.AsBlob(), (TBytes{0, 1, 2}));
    std::ostringstream out;
    param.SaveToStream(out);
    EXPECT_EQ(out.str(), std::string("\0\1\2", 3));

    TODBCParam memo;
    memo.SetSQLType(SQL_LONGVARCHAR);
    std::istringstream text("Olá");
    memo.LoadFromStream(text, ftMemo);
    EXPECT_EQ(memo.AsString(), "Olá");
    std::istringstream other("x");
    try {
        // Loading a stream as ftInteger is refused with Unsupported feature.
        memo.LoadFromStream(other, ftInteger);
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Unsupported feature");
    }
}

TEST_F(ValueSQLVar, AssignFromParameters) {
    TODBCParams params;
    TODBCParam& typed = params.Add();
    typed.SetSQLType(SQL_INTEGER);
    TODBCParam source;
    source.SetName("X");
    source.SetParamType(ptInput);
    source.SetAsString("12");  // text, to an integer parameter
    // Assign copies the name and value but converts the text to the target's described INTEGER
    // type.
    typed.Assign(source);
    EXPECT_EQ(typed.Name(), "X");
    EXPECT_EQ(typed.CType(), SQL_C_SLONG);
    EXPECT_EQ(typed.AsInteger(), 12);

    TODBCParam plain;
    plain.Assign(TParam{"D", ptInput, ftDateTime, Variant::FromDate(45306.5), 0, 0, 0});
    EXPECT_EQ(plain.SQLType(), SQL_TYPE_TIMESTAMP);
    // A datetime TParam gets TIMESTAMP with column size 26 and 6 decimal digits.
    EXPECT_EQ(plain.ColumnSize(), 26u);
    EXPECT_EQ(plain.DecimalDigits(), 6);
    EXPECT_DOUBLE_EQ(plain.AsDateTime(), 45306.5);
    TParam back;
    plain.AssignTo(back);
    EXPECT_EQ(back.DataType, ftDateTime);
    // AssignTo gives back the same data type and value.
    EXPECT_EQ(back.Value, Variant::FromDate(45306.5));
}

// A dataset field as the dataset layer presents it.
class TTestField : public TFieldValueSource {
public:
    TTestField(std::string name, TFieldType type, Variant value, Variant old, bool editing, int size = 0,
               int precision = 0)
        : FName(std::move(name)), FType(type), FValue(std::move(value)), FOld(std::move(old)), FEditing(editing),
          FSize(size), FPrecision(precision) {}
    std::string FieldName() const override { return FName; }
    TFieldType DataType() const override { return FType; }
    Variant Value() const override { return FValue; }
    Variant OldValue() const override { return FOld; }
    bool InEditState() const override { return FEditing; }
    int Size() const override { return FSize; }
    int Precision() const override { return FPrecision; }
    // SetValue is where AssignTo writes a parameter's value back into the field.
    void SetValue(const Variant& value) override { FValue = value; }

private:
    std::string FName;
    TFieldType FType;
    Variant FValue, FOld;
    bool FEditing;
    int FSize, FPrecision;
};

TEST_F(ValueSQLVar, AssignFromFields) {
    TTestField name("NAME", ftString, Variant("novo"), Variant("antigo"), true, 40);
    TODBCParam current;
    current.SetName("NAME");
    // A parameter assigned from a field takes the field's current value and its size as the column
    // size.
    current.Assign(name);
    EXPECT_EQ(current.DataType(), ftString);
    EXPECT_EQ(current.AsString(), "novo");
    EXPECT_EQ(current.ColumnSize(), 40u);
    TODBCParam old;
    old.SetName("old_NAME");
    // A parameter named old_NAME takes the field's OldValue instead of its current value.
    old.Assign(name);
    EXPECT_EQ(old.AsString(), "antigo");

    // For ftFMTBcd the field's Size becomes the decimal digits (3) and its Precision the column
    // size (12).
    TTestField amount("AMOUNT", ftFMTBcd, Variant::FromDecimalText("12.345"), Variant::Null(), false, 3, 12);
    TODBCParam bcd;
    bcd.Assign(amount);
    EXPECT_EQ(bcd.SQLType(), SQL_DECIMAL);
    EXPECT_EQ(bcd.ColumnSize(), 12u);
    EXPECT_EQ(bcd.DecimalDigits(), 3);
    EXPECT_EQ(bcd.AsString(), "12.345");

    TTestField empty("WHEN", ftDateTime, Variant::Null(), Variant::Null(), false);
    TODBCParam when;
    when.Assign(empty);
    EXPECT_TRUE(when.IsNull());
    // A null datetime field still sets the timestamp column size.
    EXPECT_EQ(when.ColumnSize(), 26u);

    TODBCParams params;
    params.Add().SetName("AMOUNT");
    params.Add().SetName("OLD_AMOUNT");
    // OLD_AMOUNT gets 12.345, the current value, from this field, which is not in edit state and
    // has a null OldValue.
    params.AssignValues(std::vector<const TFieldValueSource*>{&amount});
    EXPECT_EQ(params[0].DataType(), ftFMTBcd);
    EXPECT_EQ(params[1].AsVariant(), Variant::FromDecimalText("12.345"));

    TTestField target("X", ftInteger, Variant::Null(), Variant::Null(), false);
    params[0].AssignTo(target);
    // AssignTo writes the decimal variant into the field unchanged, despite the field's ftInteger
    // type.
    EXPECT_EQ(target.Value(), Variant::FromDecimalText("12.345"));
}

TEST_F(ValueSQLVar, CollectionLookupAndOldValues) {
    TODBCParams params;
    params.Add().SetName("Code");
    params.Add().SetName("OLD_Code");
    params.Add().SetName("Other");
    // Lookup ignores case; a missing name gives nullptr from FindParam but throws from
    // ParamByName.
    EXPECT_EQ(params.FindParam("CODE"), &params[0]);
    EXPECT_EQ(params.FindParam("nope"), nullptr);
    try {
        params.ParamByName("nope");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Parameter 'nope' not found");
    }
    TODBCParams source;
    source.Add().SetName("code");
    source[0].SetAsInteger(5);
    // Names match regardless of case: OLD_Code also takes the value of code, and Other, absent
    // from the source, stays null.
    params.AssignValues(source);
    EXPECT_EQ(params[0].AsInteger(), 5);
    EXPECT_EQ(params[1].AsInteger(), 5);  // OLD_Code takes Code
    EXPECT_TRUE(params[2].IsNull());

    // Assignment from TParam records also matches by name.
    params.AssignValues(std::vector<TParam>{{"Other", ptInput, ftString, Variant("x"), 0, 0, 0}});
    EXPECT_EQ(params[2].AsString(), "x");
}

}  // namespace
}  // namespace brevan
