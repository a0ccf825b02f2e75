// Between the result columns of a cursor and the fields of a dataset: field
// definitions from the columns (names, types, sizes), the record layout, and
// the conversion of a fetched row into a record, once per row.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "XALDAC/Field.h"
#include "XALDAC/ODBCCursor.h"
#include "XALDAC/ODBCRecordCache.h"

namespace brevan {

class TODBCFieldBinding {
public:
    // Describes the columns of cursor and lays out the record; the fields
    // are created for dataSet.
    void Bind(TODBCCursor& cursor, TDataSet& dataSet);
    void Clear();

    // The fields made by Bind (taken by the dataset).
    std::vector<std::unique_ptr<TField>> TakeFields() { return std::move(FFields); }
    std::size_t RecordSize() const { return FRecordSize; }
    int LongCount() const { return FLongCount; }

    // The current row of the cursor into slot.
    void Fill(const TODBCRecordCache::TSlot& slot) const;

private:
    enum class TCopy : std::uint8_t { cpInt16, cpInt32, cpInt64, cpDouble, cpBoolean, cpDateTime, cpChar,
                                      cpWide, cpGuid, cpLongBytes, cpLongWide };
    struct TColumnCopy {
        const TODBCColumn* Column;
        TCopy Copy;
        TField::TLayout Layout;
    };
    TColumnCopy Plan(const TODBCColumn& column);
    void FillOne(const TColumnCopy& copy, const TODBCRecordCache::TSlot& slot) const;

    std::vector<TColumnCopy> FCopies;
    std::vector<std::unique_ptr<TField>> FFields;
    std::size_t FRecordSize = 0;
    int FLongCount = 0;
};

// The field name of result column number (1-based) among the names already
// taken: "COLUMN<n>" for an empty name, "<name>_<n>" for a taken one.
std::string UniqueFieldName(const std::string& columnName, const std::vector<std::string>& taken);
// Field type, size, precision and required flag of a column.
TField::TDescription DescribeColumn(const TODBCColumn& column);

}  // namespace brevan
