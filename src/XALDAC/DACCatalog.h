// Small reads on a connection for the database object: statements run as
// written (text results), and the column and primary-key catalogue of a table.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "XALDAC/DACTypes.h"
#include "XALDAC/ODBCConnection.h"

namespace brevan {

// One result row; a NULL is an empty optional.
using TTextRow = std::vector<std::optional<std::string>>;

// Runs sql as written and reads every row as text.
std::vector<TTextRow> QueryTextRows(TODBCConnection& connection, const std::string& sql);
// Runs sql as written; the result (if any) is discarded.
void ExecuteText(TODBCConnection& connection, const std::string& sql);

struct TCatalogColumn {
    std::string TableName, ColumnName, TypeName, Default;
    SQLSMALLINT DataType = 0;
    SQLINTEGER ColumnSize = 0;
    bool Nullable = true;
};

struct TCatalogKey {
    std::string ColumnName;
    int KeySeq = 0;
};

// SQLColumns / SQLPrimaryKeys for the table. The name is a search pattern to
// the driver ("_" matches any character), so rows of other tables are
// dropped here: only rows whose table name equals table (case-insensitive).
std::vector<TCatalogColumn> CatalogColumns(TODBCConnection& connection, const std::string& table);
std::vector<TCatalogKey> CatalogPrimaryKeys(TODBCConnection& connection, const std::string& table);

// Column details that only a product's own catalogue tells, by
// ColumnDetailsKey.
struct TColumnDetails {
    std::string DomainName, Description;
    bool ReadOnly = false;
    bool Nullable = true;
};
using TColumnDetailsMap = std::map<std::string, TColumnDetails>;
// Upper-case "TABLE;COLUMN", both trimmed.
std::string ColumnDetailsKey(const std::string& table, const std::string& column);

}  // namespace brevan
