// Catalogue reads that particular products need beyond the ODBC catalogue
// functions; their records (ProductTraits) name them.
#pragma once

#include <string>
#include <vector>

#include "XALDAC/DACCatalog.h"
#include "XALDAC/DACTypes.h"

namespace brevan {

// The primary key in key order, asked through the product's own catalogue:
// these drivers number the key columns by their place in the table rather
// than in the key.
std::vector<TCatalogKey> SQLitePrimaryKeys(TODBCConnection& connection, const std::string& table);
std::vector<TCatalogKey> MySqlPrimaryKeys(TODBCConnection& connection, const std::string& table);

// Every foreign-key column pair of the database.
TRelationInfoArray FirebirdRelations(TODBCConnection& connection);
TRelationInfoArray MsSqlServerRelations(TODBCConnection& connection);

// Computed and nullable columns (and on Firebird domains and descriptions)
// of every table, and how they complete a column of the ODBC catalogue.
void FirebirdColumnDetails(TODBCConnection& connection, TColumnDetailsMap& details);
void MsSqlServerColumnDetails(TODBCConnection& connection, TColumnDetailsMap& details);
void ApplyFirebirdColumnDetails(const TColumnDetails* found, const std::string& typeName, TFieldInfo& info);
void ApplyMsSqlServerColumnDetails(const TColumnDetails* found, const std::string& typeName, TFieldInfo& info);

}  // namespace brevan
