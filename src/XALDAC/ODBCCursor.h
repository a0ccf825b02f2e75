// Result columns and the forward-only cursor over a statement handle:
// columns are described and bound once per execution; fixed-size values are
// filled by the driver on each fetch, long values are read per row.
#pragma once

#include <sql.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "XALDAC/ODBCSQLVar.h"

namespace brevan {

class TODBCCursor;

class TODBCColumn : public TODBCSQLVAR {
public:
    using TODBCSQLVAR::TODBCSQLVAR;
    bool Nullable() const { return FNullable; }
    void SetNullable(bool value) { FNullable = value; }
    // The field type of the SQL type and size.
    TFieldType DataType() const { return FieldTypeForSQLType(FSQLType, FColumnSize); }
    // Read with SQLGetData after each fetch instead of being bound.
    bool ReadPiecewise() const { return FReadPiecewise; }
    void SetReadPiecewise(bool value) { FReadPiecewise = value; }

private:
    bool FNullable = false;
    bool FReadPiecewise = false;
};

class TODBCColumns : public TODBCSQLVarOwner {
public:
    explicit TODBCColumns(TODBCCursor* owner) : FOwner(owner) {}

    int Count() const { return static_cast<int>(FItems.size()); }
    TODBCColumn& operator[](int index) const { return *FItems.at(static_cast<size_t>(index)); }
    TODBCColumn& Items(int index) const { return (*this)[index]; }
    TODBCColumn& Add();
    void Clear() { FItems.clear(); }

    // First column of that name, without regard to case; null if none.
    TODBCColumn* FindColumn(std::string_view name) const;
    // FindColumn, or EDatabaseError "Cannot find SQLVar with name (%s)".
    TODBCColumn& ColumnByName(std::string_view name) const;
    // Sum of the columns' buffer lengths.
    SQLLEN RecordSize() const;

    const TDriverTraits* GetDriver() override;
    TODBCCursor* Owner() const { return FOwner; }

private:
    TODBCCursor* FOwner;
    std::vector<std::unique_ptr<TODBCColumn>> FItems;
};

enum class TODBCCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
using enum TODBCCursorType;

class TODBCCursor {
public:
    // statement: tells the driver kind when the cursor has none of its own.
    explicit TODBCCursor(TODBCSQLVarOwner* statement = nullptr, bool goToFirstRecord = true);
    ~TODBCCursor();
    TODBCCursor(const TODBCCursor&) = delete;
    TODBCCursor& operator=(const TODBCCursor&) = delete;

    // Describes and binds the result columns of the executed statement.
    void Init(SQLHSTMT handle);
    // Active, before the first row; fetches it with GoToFirstRecord.
    void Open();
    // Fetches the next row; at the end EOF is set. A date, time or timestamp
    // the row cannot hold (out of range, or text the driver could not read
    // as one) raises EFieldValueError naming row, column and value; the
    // zero date ("0000-00-00") reads as the zero date, 1899-12-30.
    void Next();
    // Closes the driver's cursor; the columns stay.
    void Close();
    // Drops every column.
    void Clear();

    // The driver of the statement, remembered once known.
    const TDriverTraits* Driver = nullptr;
    const TDriverTraits* GetDriver();

    bool Active() const { return FActive; }
    bool BOF() const { return FBOF; }
    bool Eof() const { return FEOF; }
    std::int32_t RecordCount() const { return FRecordCount; }
    int ColumnCount() const { return FColumnCount; }
    int BlobColumnCount() const { return static_cast<int>(FBLOBsList.size()); }
    bool GoToFirstRecord() const { return FGotoFirstRecord; }
    void SetGoToFirstRecord(bool value) { FGotoFirstRecord = value; }
    TODBCCursorType CursorType() const { return FCursorType; }
    void SetCursorType(TODBCCursorType value) { FCursorType = value; }
    // Column 0 is the bookmark column; 1..n are the result columns.
    TODBCColumns& Columns() { return FColumns; }
    const TODBCColumns& Columns() const { return FColumns; }
    SQLHSTMT Handle() const { return FHandle; }

private:
    void Check(SQLRETURN retCode) const;
    void DescribeColumn(int number);
    void BindColumn(int number);
    void ReadLongColumns();
    void ReadPiecewise(int number, TODBCColumn& column);
    void RecoverTruncatedColumns();
    void CheckDates();
    // The current row's value of column number as the driver's text (read
    // again with SQLGetData); nothing for a null, or when the driver cannot
    // read a bound column again and checked is false.
    std::optional<std::string> ColumnText(int number, bool checked);

    TODBCSQLVarOwner* FStatement;
    SQLHSTMT FHandle = nullptr;
    TODBCColumns FColumns;
    std::vector<int> FBLOBsList;  // column numbers read per row, in select order
    std::vector<int> FDateColumns;  // bound date, time and timestamp columns
    TODBCCursorType FCursorType = ctUnspecified;
    bool FActive = false;
    bool FBOF = false;
    bool FEOF = false;
    std::int16_t FColumnCount = 0;
    std::int32_t FRecordCount = 0;
    bool FGotoFirstRecord;
};

}  // namespace brevan
