// The application database of the running thread and the SQL fragments of a
// table built from the database's own description of its columns.
#pragma once

#include <string>
#include <memory>
#include <vector>

#include "XALDAC/DACTypes.h"
#include "rtl/StringList.h"

namespace brevan {

class TDACDatabase;
class TDACTransaction;

// The source database of this thread (null until the script list connects).
TDACDatabase* AppDatabase();
void SetAppDatabase(TDACDatabase* database);

// A new transaction on AppDatabase with the comma-separated parameter lines
// ("read_committed,rec_version,nowait"); the caller owns it.
std::unique_ptr<TDACTransaction> NewAppTransaction(const std::string& params);

struct TSQLParts {
    std::string SelectFields, BlobsFields, Update, InsertFields, InsertParams, Where, OldWhere, PKWhere, OldPKWhere;
};

// The columns of a table in the database's order and its primary-key column names.
struct TTableDescription {
    std::vector<TFieldInfo> Columns;
    std::vector<std::string> PrimaryKey;
};

// Columns whose values are large: kept at the end of select lists.
bool IsLargeColumn(TFieldType dataType);

// The parts for a described table. fields (when not null) restricts the
// columns used to those it names.
TSQLParts BuildSQLParts(const std::string& tableName, bool qualify, const std::string& alias,
                        const TTableDescription& table, const TStringList* fields = nullptr);

// The same from AppDatabase's description of the table.
void GetSQLParts(const std::string& tableName, bool qualify, const std::string& alias, TSQLParts& parts,
                 const TStringList* fields = nullptr);

// Every column qualified by the table name, large columns last.
std::string GetSelectFields(const std::string& tableName);

}  // namespace brevan
