/*
 * Builds the error texts that say where in an export a failure happened. TRowPlace::Text gives the
 * source, the row and the chain of master places around it. ThrowWithPlace turns a field's
 * conversion error into one message with the place, the column, its shortened value, its kind and
 * the form expected. FirstRow, NextRow and LastRow move a dataset and rewrite any EFieldValueError
 * the move raises so that it names the row the error reports, inside the same source and master.
 */
#include "export/RowPlace.h"

#include "XALDAC/DataSet.h"
#include "XALDAC/FieldValueError.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

constexpr size_t kMaxValueChars = 64;

template <class TMove>
void MoveAt(const TRowPlace& place, TMove move) {
    try {
        move();
    } catch (const EFieldValueError& error) {
        // Source and Master come from place, but the row number comes from the error, since the
        // failing row is the one the move reached.
        throw Exception(error.Text(TRowPlace{place.Source, error.Row(), place.Master}.Text()));
    }
}

std::string ValueText(const TField& field) {
    try {
        std::string text = field.AsString();
        // A value longer than 64 characters keeps its first 64 followed by "...".
        if (Utf8Length(text) > kMaxValueChars) {
            text.resize(Utf8Offset(text, kMaxValueChars));
            text += "...";
        }
        return "\"" + text + "\"";
    } catch (const std::exception&) {
        return "a value that cannot be shown as text";
    }
}

// The forms a value of the column is read in.
std::string ExpectedForm(const TField& field, const TFormatSettings& formats) {
    switch (field.DataType()) {
        case ftDate:
            // Dates are read as ISO form or the run's short date format; when that format is
            // already ISO it is named once.
            return formats.ShortDateFormat == "yyyy-mm-dd" ? "yyyy-mm-dd" : "yyyy-mm-dd or " + formats.ShortDateFormat;
        case ftTime:
            return "hh:nn:ss";
        case ftDateTime: case ftTimeStamp:
            return "yyyy-mm-dd hh:nn:ss";
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
            return "digits, such as -123";
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
            return "digits with a \".\" before the decimals, such as -1234.5";
        case ftBoolean:
            return "True, False or a number";
        default:
            return "a value of the column's type";
    }
}

}  // namespace

std::string TRowPlace::Text() const {
    // A row of 0 or less is left out, and each master adds its own place in parentheses: "VENDAS,
    // row 3 (in CLIENTES, row 1)".
    std::string text = Row > 0 ? Source + ", row " + std::to_string(Row) : Source;
    if (Master)
        text += " (in " + Master->Text() + ")";
    return text;
}

std::string ColumnKindText(const TField& field) {
    switch (field.DataType()) {
        case ftDate: return "date";
        case ftTime: return "time";
        case ftDateTime: case ftTimeStamp: return "date and time";
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: return "integer";
        case ftBoolean: return "boolean";
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return "number";
        case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar:
        case ftMemo: case ftWideMemo: case ftFmtMemo: return "text";
        // Every type not listed above is called a binary value.
        default: return "binary value";
    }
}

void ThrowWithPlace(const std::exception& error, const TRowPlace& place, const TField& field) {
    // The expected form comes from the formats of the field's own dataset.
    throw Exception(std::string(error.what()) + ": " + place.Text() + ", column " + field.Name() + ": " +
                    ValueText(field) + " is not a valid " + ColumnKindText(field) + " (expected " +
                    ExpectedForm(field, field.DataSet().Formats) + ")");
}

void FirstRow(TDataSet& dataSet, const TRowPlace& place) {
    MoveAt(place, [&] { dataSet.First(); });
}

void NextRow(TDataSet& dataSet, const TRowPlace& place) {
    MoveAt(place, [&] { dataSet.Next(); });
}

void LastRow(TDataSet& dataSet, const TRowPlace& place) {
    MoveAt(place, [&] { dataSet.Last(); });
}

}  // namespace brevan
