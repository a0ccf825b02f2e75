/*
 * Builds parameter values and driver bindings, and keeps the collection in step with the SQL
 * markers. ParseSQL applies the dialect transformations for the driver kind, then the marker scan,
 * and with doCreate rebuilds the items one per marker in order. AssignValues and the Assign
 * overloads fill values by name from other parameters, plain parameters or dataset fields.
 * ParamBinding turns a parameter's types, sizes and null state into what the driver is given. The
 * collection finds its driver through its owner and remembers it.
 */
#include "XALDAC/ODBCParams.h"

#include <algorithm>

#include "XALDAC/ODBCParamScan.h"
#include "XALDAC/SQLTransformation.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

bool IsCharSQLType(SQLSMALLINT t) {
    return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR;
}

bool IsTimeSQLType(SQLSMALLINT t) {
    return t == SQL_TYPE_TIME || t == SQL_TYPE_TIMESTAMP || t == 106 || t == 110 || t == 112 || t == 113;
}

bool IsMsSqlTimeType(SQLSMALLINT t) {
    return t == 92 || t == 93 || t == 106 || t == 110 || t == 112 || t == 113;
}

// Covers SQL_DATA_AT_EXEC and every value SQL_LEN_DATA_AT_EXEC(length) yields, since those lie at
// or below the offset.
bool IsDataAtExecution(SQLLEN indicator) {
    return indicator == SQL_DATA_AT_EXEC || indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET;
}

// Characters of a date, time or timestamp in whole seconds (drivers that
// format by the column size would cut anything shorter); for other types
// the buffer size for the type.
SQLULEN DefaultParamSize(SQLSMALLINT sqlType, SQLLEN bufferLength) {
    switch (sqlType) {
        case SQL_TYPE_DATE: return 10;
        case SQL_TYPE_TIME: return 8;
        case SQL_TYPE_TIMESTAMP: return 19;
        default: return static_cast<SQLULEN>(BufferSizeForSQLType(sqlType, static_cast<SQLULEN>(bufferLength)));
    }
}

// The item of source named like the parameter, or for "OLD_X" the item X.
template <class Find>
auto FindSourceFor(const std::string& name, Find find) -> decltype(find(name)) {
    // The full name is looked up first, so an item actually named OLD_X wins over X. The prefix
    // test is case-sensitive.
    auto found = find(name);
    if (!found && name.rfind("OLD_", 0) == 0)
        found = find(name.substr(4, 1000));
    return found;
}

}  // namespace

TParamBinding ParamBinding(const TODBCParam& param, const TDriverTraits& driver) {
    // Starts from the parameter's own description; negative decimal digits become 0.
    TParamBinding binding{param.CType(), param.SQLType(), param.ColumnSize(),
                          std::max<SQLSMALLINT>(param.DecimalDigits(), 0), false};
    // Only missing types are filled for a null, so a typed null keeps its types.
    if (param.IsNull()) {
        // A null needs only a type the driver accepts.
        if (binding.CType == 0)
            binding.CType = SQL_C_CHAR;
        if (binding.SQLType == 0)
            binding.SQLType = SQL_VARCHAR;
    }
    // A long value sent at execution returns here and skips the driver-specific sizes below. Its
    // size is the transfer length, at least 1.
    if (IsLongSQLType(binding.SQLType) && IsDataAtExecution(param.StrLen_Or_Ind())) {
        binding.AtExecution = true;
        binding.Size = static_cast<SQLULEN>(std::max<SQLLEN>(param.TransferLength(), 1));
        return binding;
    }
    // With explicit sizes, the listed type codes are bound with size 23 and 3 digits, and
    // SQL_SS_TIME2 with 16 and 7, whatever the parameter holds.
    if (driver.ExplicitParamSizes && IsMsSqlTimeType(binding.SQLType)) {
        binding.Size = 23;
        binding.Digits = 3;
    } else if (driver.ExplicitParamSizes && binding.SQLType == SQL_SS_TIME2) {
        binding.Size = 16;
        binding.Digits = 7;
    }
    // The fallbacks run in order: the type's default, then the transfer length. For example, a
    // SQL_TYPE_DATE with column size 0 gets 10, and a type whose default is 0 with transfer length
    // 0 gets 1.
    if (binding.Size == 0)
        binding.Size = DefaultParamSize(binding.SQLType, param.DataLength());
    if (binding.Size == 0)
        binding.Size = static_cast<SQLULEN>(std::max<SQLLEN>(param.TransferLength(), 1));
    if (driver.ExplicitParamSizes && param.IsNull() && binding.Size == 0)
        binding.Size = 1;
    return binding;
}

TODBCParam::TODBCParam(TODBCParams* collection) : TODBCSQLVAR(collection), FCollection(collection) {}

void TODBCParam::SetCollection(TODBCParams* collection) {
    FCollection = collection;
    FOwner = collection;
}

TFieldType TODBCParam::DataType() const { return FieldTypeForSQLType(FSQLType, FColumnSize); }

void TODBCParam::SetDataType(TFieldType value) {
    TODBCTypePair types = SQLTypesForFieldType(value, EffectiveDriver());
    const bool hasValue = !IsNull();
    const bool sameForm = types.CType == FCType && types.SQLType == FSQLType;
    // A value held in another form is stored again under the new type, so
    // that the buffer always matches its C type.
    Variant held = hasValue && !sameForm ? AsVariant() : Variant::Null();
    FSQLType = types.SQLType;
    FCType = types.CType;
    if (hasValue && !sameForm) {
        SetAsVariant(held);
        // When re-storing left the parameter null, the C type is set again, so the null ends under
        // the new type pair.
        if (IsNull())
            FCType = types.CType;
    }
}

void TODBCParam::SizesFrom(int size, int precision, int scale) {
    // Every branch tests FSQLType, so the types must be set before this call. Types outside these
    // groups keep their sizes.
    if (IsCharSQLType(FSQLType)) {
        FColumnSize = static_cast<SQLULEN>(size);
    } else if (FSQLType == SQL_NUMERIC || FSQLType == SQL_DECIMAL) {
        // A precision of 0, as from a non-BCD source, leaves numeric sizes unchanged.
        if (precision > 0) {
            FColumnSize = static_cast<SQLULEN>(precision);
            FDecimalDigits = static_cast<SQLSMALLINT>(scale);
        }
    } else if (IsTimeSQLType(FSQLType)) {
        // Time types get 26 characters and 6 digits whatever the source says.
        FColumnSize = 26;
        FDecimalDigits = 6;
    } else if (IsLongSQLType(FSQLType)) {
        FColumnSize = 0;
        FDecimalDigits = 0;
    }
}

void TODBCParam::Assign(const TODBCParam& source) {
    if (&source == this)
        return;
    FName = source.FName;
    FParamType = source.FParamType;
    // A parameter that already has an SQL type keeps its types and sizes and takes only the value.
    if (FSQLType == 0) {
        FSQLType = source.FSQLType;
        FCType = source.FCType;
        FColumnSize = source.FColumnSize;
        FDecimalDigits = source.FDecimalDigits;
        FIsAutoInc = source.FIsAutoInc;
    }
    SetAsVariant(source.AsVariant());
}

void TODBCParam::Assign(const TParam& source) {
    FName = source.Name;
    FParamType = source.ParamType;
    // The types come from the field type with no driver. Sizes are set only afterwards, because
    // SizesFrom branches on the new SQL type.
    TODBCTypePair types = SQLTypesForFieldType(source.DataType, UnknownDriver());
    FSQLType = types.SQLType;
    FCType = types.CType;
    SetAsVariant(source.Value);
    SizesFrom(source.Size, source.Precision, source.NumericScale);
}

void TODBCParam::Assign(const TFieldValueSource& field) {
    if (DataType() == ftUnknown)
        SetDataType(field.DataType());
    // The old value is used only for an OLD_ name while the field is being edited; otherwise the
    // current value is used.
    const bool old = StartsText("OLD_", FName) && field.InEditState();
    SetAsVariant(old ? field.OldValue() : field.Value());
    const TFieldType fieldType = field.DataType();
    const bool bcd = fieldType == ftBCD || fieldType == ftFMTBcd;
    // For BCD fields the field's Size is passed as the scale. Other fields pass precision 0, so
    // numeric sizes are left unchanged.
    SizesFrom(field.Size(), bcd ? field.Precision() : 0, bcd ? field.Size() : 0);
}

void TODBCParam::AssignTo(TParam& target) const {
    target.Name = FName;
    target.ParamType = FParamType;
    target.DataType = DataType();
    target.Value = AsVariant();
}

void TODBCParam::AssignTo(TFieldValueSource& field) const { field.SetValue(AsVariant()); }

// ---------------------------------------------------------------- collection

TODBCParam& TODBCParams::Add() {
    FItems.push_back(std::make_unique<TODBCParam>(this));
    return *FItems.back();
}

void TODBCParams::MoveFrom(TODBCParams& other) {
    FItems = std::move(other.FItems);
    // other is cleared so it is left empty, and each moved item is then pointed at this
    // collection.
    other.FItems.clear();
    for (auto& item : FItems)
        item->SetCollection(this);
}

TODBCParam* TODBCParams::FindParam(std::string_view name) const {
    for (const auto& item : FItems)
        if (SameText(item->Name(), name))
            return item.get();
    return nullptr;
}

TODBCParam& TODBCParams::ParamByName(std::string_view name) const {
    TODBCParam* param = FindParam(name);
    if (!param)
        throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
    return *param;
}

void TODBCParams::AssignValues(const TODBCParams& source) {
    for (auto& item : FItems) {
        const TODBCParam* from =
            FindSourceFor(item->Name(), [&](const std::string& n) { return source.FindParam(n); });
        // Skips an item that finds itself, as when source is this collection.
        if (from && from != item.get())
            item->SetAsVariant(from->AsVariant());
    }
}

void TODBCParams::AssignValues(const std::vector<TParam>& source) {
    for (auto& item : FItems) {
        const TParam* from = FindSourceFor(item->Name(), [&](const std::string& n) -> const TParam* {
            for (const TParam& p : source)
                if (SameText(p.Name, n))
                    return &p;
            return nullptr;
        });
        if (from)
            item->SetAsVariant(from->Value);
    }
}

void TODBCParams::AssignValues(const std::vector<const TFieldValueSource*>& fields) {
    for (auto& item : FItems) {
        const TFieldValueSource* from =
            FindSourceFor(item->Name(), [&](const std::string& n) -> const TFieldValueSource* {
                for (const TFieldValueSource* f : fields)
                    if (f && SameText(f->FieldName(), n))
                        return f;
                return nullptr;
            });
        if (!from)
            continue;
        // An untyped parameter takes the field's type first, so the value is stored under that
        // type.
        if (item->DataType() == ftUnknown)
            item->SetDataType(from->DataType());
        item->SetAsVariant(from->Value());
    }
}

std::string TODBCParams::ParseSQL(const std::string& sql, bool doCreate, std::vector<size_t>* markers) {
    const TDriverTraits& driver = DriverOrUnknown(GetDriver());
    // The dialect rules run before the scan, so marker offsets refer to the transformed text that
    // is returned.
    std::string text = SQLTransformations().Apply(sql, driver.Kind);
    const TDoubleColon doubleColon = driver.DoubleColonIsCast ? TDoubleColon::Cast : TDoubleColon::LiteralColon;
    if (!doCreate)
        return TranslateParamMarkers(text, nullptr, markers, doubleColon);
    std::vector<std::string> names;
    std::string processed = TranslateParamMarkers(text, &names, markers, doubleColon);
    // Repeated names give repeated parameters, and FindParam returns the first of them.
    Clear();
    for (std::string& name : names) {
        TODBCParam& param = Add();
        param.SetName(std::move(name));
        param.SetParamType(ptInput);
    }
    return processed;
}

const TDriverTraits* TODBCParams::GetDriver() {
    // A null answer from the owner is not remembered, so the owner is asked again next time.
    if (!Driver && FOwner)
        Driver = FOwner->GetDriver();
    return Driver;
}

}  // namespace brevan
