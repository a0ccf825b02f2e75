// What the parameter layer exchanges with the dataset model above it: a plain
// named parameter (the kind that dataset and query objects carry) and the
// view of a dataset field that a parameter reads its value from.
#pragma once

#include <string>

#include "XALDAC/ODBCTypes.h"
#include "rtl/Variant.h"

namespace brevan {

// A named, typed value with a direction.
struct TParam {
    std::string Name;
    TParamType ParamType = ptUnknown;
    TFieldType DataType = ftUnknown;
    Variant Value = Variant::Null();
    int Size = 0;
    int Precision = 0;
    int NumericScale = 0;
};

// A dataset field as parameters see it (implemented by the dataset layer).
class TFieldValueSource {
public:
    virtual ~TFieldValueSource() = default;
    virtual std::string FieldName() const = 0;
    virtual TFieldType DataType() const = 0;
    virtual Variant Value() const = 0;
    // The value before the current edit.
    virtual Variant OldValue() const = 0;
    // The field's dataset is being edited.
    virtual bool InEditState() const = 0;
    virtual int Size() const = 0;
    // Digits of a BCD field.
    virtual int Precision() const = 0;
    virtual void SetValue(const Variant& value) = 0;
};

}  // namespace brevan
