// Statement parameters: TODBCParam (a value holder with a direction and a
// field type) and the collection TODBCParams, which also turns SQL written
// with :NAME markers into the text the driver receives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "XALDAC/DBParam.h"
#include "XALDAC/ODBCSQLVar.h"

namespace brevan {

class TODBCParams;

class TODBCParam : public TODBCSQLVAR {
public:
    explicit TODBCParam(TODBCParams* collection = nullptr);

    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType value) { FParamType = value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    bool Bound() const { return FBound; }
    void SetBound(bool value) { FBound = value; }
    std::int32_t Tag() const { return FTag; }
    void SetTag(std::int32_t value) { FTag = value; }

    // The field type of the SQL type and size.
    TFieldType DataType() const;
    // Re-stores a value held in a form the new type cannot take, then takes
    // the SQL type and C type of the field type.
    void SetDataType(TFieldType value);

    // From another parameter: name, direction, buffer length; the description
    // only while this one has no SQL type; then the value.
    void Assign(const TODBCParam& source);
    // From a plain parameter: name, direction, value, types and sizes.
    void Assign(const TParam& source);
    // From a dataset field (the old value for OLD_ parameters in edit state).
    void Assign(const TFieldValueSource& field);
    void AssignTo(TParam& target) const;
    void AssignTo(TFieldValueSource& field) const;

    TODBCParams* Collection() const { return FCollection; }
    void SetCollection(TODBCParams* collection);

private:
    void SizesFrom(int size, int precision, int scale);

    TODBCParams* FCollection;
    bool FBound = false;
    TParamType FParamType = ptUnknown;
    std::int32_t FTag = 0;
    bool FRequired = false;
};

// How a parameter goes to the driver: the C type, SQL type, column size and
// decimal digits that SQLBindParameter gets, and whether the value is sent
// in pieces after SQLExecute (data at execution).
struct TParamBinding {
    SQLSMALLINT CType = 0;
    SQLSMALLINT SQLType = 0;
    SQLULEN Size = 0;
    SQLSMALLINT Digits = 0;
    bool AtExecution = false;
};

// The binding of param on the driver, from its types, sizes and value.
TParamBinding ParamBinding(const TODBCParam& param, const TDriverTraits& driver);

class TODBCParams : public TODBCSQLVarOwner {
public:
    // owner: where the driver kind comes from when none is set (a statement).
    explicit TODBCParams(TODBCSQLVarOwner* owner = nullptr) : FOwner(owner) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    TODBCParam& operator[](int index) const { return *FItems.at(static_cast<size_t>(index)); }
    TODBCParam& Items(int index) const { return (*this)[index]; }
    TODBCParam& Add();
    void Clear() { FItems.clear(); }
    // Takes over the items of other (which is left empty).
    void MoveFrom(TODBCParams& other);

    // First parameter of that name, without regard to case; null if none.
    TODBCParam* FindParam(std::string_view name) const;
    // FindParam, or EDatabaseError "Parameter '%s' not found".
    TODBCParam& ParamByName(std::string_view name) const;

    // For each own parameter: the source item of the same name, or for a
    // name that starts with "OLD_" the item named by the rest; its value is
    // copied when found.
    void AssignValues(const TODBCParams& source);
    void AssignValues(const std::vector<TParam>& source);
    void AssignValues(const std::vector<const TFieldValueSource*>& fields);

    // Applies the dialect rules of the driver kind, then replaces the
    // parameter markers; with doCreate the collection is rebuilt with one
    // parameter per marker. markers (when given) receives the offset of each
    // parameter's "?" in the returned text.
    std::string ParseSQL(const std::string& sql, bool doCreate, std::vector<size_t>* markers = nullptr);

    // The driver of the statement, remembered once known.
    const TDriverTraits* Driver = nullptr;
    const TDriverTraits* GetDriver() override;
    bool Modified = false;
    TODBCSQLVarOwner* Owner() const { return FOwner; }

private:
    TODBCSQLVarOwner* FOwner;
    std::vector<std::unique_ptr<TODBCParam>> FItems;
};

}  // namespace brevan
