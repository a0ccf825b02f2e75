// One field of a dataset: its description (name, type, sizes, display
// settings) and typed access to its value in the dataset's current record.
// Values are stored once per row in a fixed-size record (see TFieldStorage);
// reading them only reinterprets those bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "XALDAC/DBParam.h"
#include "XALDAC/ODBCBcd.h"
#include "XALDAC/ODBCTypes.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace brevan {

class TDataSet;
class TField;

// How a field's value sits in the record: a null-flag byte at Offset, then
// the data. Text slots hold a 32-bit length and up to Capacity bytes; a longer
// text and every long value live in the record's long-value string LongIndex.
enum class TFieldStorage : std::uint8_t {
    fsInt16, fsInt32, fsInt64, fsDouble, fsBoolean, fsDateTime,
    fsDecimalText,  // numeric text exactly as the driver gave it
    fsText,         // text in a fixed slot
    fsLongText,     // text in the long-value string
    fsLongBytes,    // bytes in the long-value string
};

// Where the current record of a dataset is; Fixed is null when there is none.
struct TRecordView {
    const std::uint8_t* Fixed = nullptr;
    const std::string* Longs = nullptr;
};

// Display settings that survive a re-open of the dataset.
struct TFieldSettings {
    using TGetTextEvent = std::function<void(const TField& sender, std::string& text, bool displayText)>;
    std::string DisplayLabel;  // empty: the field name
    bool Visible = true;
    TGetTextEvent OnGetText;
};

class TField : public TFieldValueSource {
public:
    struct TDescription {
        std::string FieldName;
        TFieldType DataType = ftUnknown;
        int Size = 0;
        int Precision = 0;
        bool Required = false;
    };
    struct TLayout {
        TFieldStorage Storage = TFieldStorage::fsText;
        std::uint32_t Offset = 0;    // the null flag; the data follows
        std::uint32_t Capacity = 0;  // bytes of a text slot
        int LongIndex = -1;          // the long-value string (long values, overflowing text)
    };

    TField(TDataSet& dataSet, int fieldNo, TDescription description, TLayout layout);

    // Description.
    std::string FieldName() const override { return FDescription.FieldName; }
    const std::string& Name() const { return FDescription.FieldName; }
    TFieldType DataType() const override { return FDescription.DataType; }
    int Size() const override { return FDescription.Size; }
    int Precision() const override { return FDescription.Precision; }
    bool Required() const { return FDescription.Required; }
    int FieldNo() const { return FFieldNo; }  // 1-based
    int Index() const { return FFieldNo - 1; }
    TDataSet& DataSet() const { return *FDataSet; }
    const TDescription& Description() const { return FDescription; }
    const TLayout& Layout() const { return FLayout; }
    bool IsBlob() const { return FLayout.Storage == TFieldStorage::fsLongText || FLayout.Storage == TFieldStorage::fsLongBytes; }

    // Display settings.
    TFieldSettings Settings;
    bool Visible() const { return Settings.Visible; }
    void SetVisible(bool value) { Settings.Visible = value; }
    std::string DisplayLabel() const { return Settings.DisplayLabel.empty() ? Name() : Settings.DisplayLabel; }
    void SetDisplayLabel(std::string value) { Settings.DisplayLabel = std::move(value); }
    std::string DisplayName() const { return DisplayLabel(); }
    TFieldSettings::TGetTextEvent& OnGetText() { return Settings.OnGetText; }

    // Value of the current record (null when there is none).
    bool IsNull() const;
    std::string AsString() const;
    // Appends AsString to out without a temporary for text values.
    void AppendString(std::string& out) const;
    std::int32_t AsInteger() const;
    std::int64_t AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    TBcd AsBcd() const;
    // The driver's text of an exact decimal (a NUMERIC or DECIMAL column)
    // that holds more significant digits than a double keeps (FloatTextDigits):
    // writers put such a value out digit for digit. Empty for every other
    // value, which AsFloat reads exactly; no copy, valid until the record moves.
    std::string_view ExactDecimalText() const;
    TCurrency AsCurrency() const;
    TBytes AsBytes() const;
    Variant AsVariant() const;
    Variant Value() const override { return AsVariant(); }
    // AsString; with OnGetText, what the hook makes of an empty text.
    std::string Text() const { return GetText(false); }
    std::string DisplayText() const { return GetText(true); }

    // Parameters read fields through these.
    Variant OldValue() const override { return AsVariant(); }
    bool InEditState() const override { return false; }
    // Datasets are read-only: "Field '%s' cannot be modified".
    void SetValue(const Variant& value) override;

private:
    friend class TDataSet;
    std::string GetText(bool displayText) const;
    const std::uint8_t* Data() const;  // null when null
    std::string_view TextValue(const std::uint8_t* data) const;
    template <class T>
    T Read(const std::uint8_t* data) const;
    [[noreturn]] void ConversionError(const char* target) const;

    TDataSet* FDataSet;
    int FFieldNo;
    TDescription FDescription;
    TLayout FLayout;
};

}  // namespace brevan
