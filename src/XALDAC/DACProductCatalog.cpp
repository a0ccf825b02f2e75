/*
 * Reads catalog facts by product-specific queries whose results come back as text rows. These
 * cover primary keys of SQLite and MySQL tables, plus foreign-key relations and per-column details
 * of Firebird and SQL Server. The details are stored in a map by table and column name. The Apply
 * functions then copy one column's entry, or its absence, onto a field's info.
 */
#include "XALDAC/DACProductCatalog.h"

#include <cstdlib>

#include "XALDAC/ODBCUtils.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Ten columns in the order the relation record takes them. There is one row per column pair of a
// foreign key: the constraint's index segments are joined to the referenced key's segments at the
// same position.
const char* const FirebirdRelationsSQL =
    "SELECT\n"
    "   SRCTABLE.RDB$RELATION_NAME,\n"
    "   SRCTABLE.RDB$CONSTRAINT_NAME,\n"
    "   SRCTABLE.RDB$CONSTRAINT_TYPE,\n"
    "   FKINFO.RDB$CONST_NAME_UQ,\n"
    "   FKINFO.RDB$UPDATE_RULE,\n"
    "   FKINFO.RDB$DELETE_RULE,\n"
    "   FKTABLE.RDB$RELATION_NAME as FK_Table,\n"
    "   SRCTABLE.RDB$INDEX_NAME,\n"
    "   FKFIELD.RDB$FIELD_NAME as FK_Field,\n"
    "   SRCFIELD.RDB$FIELD_NAME as OnField\n"
    "from\n"
    "    RDB$RELATION_CONSTRAINTS SRCTABLE\n"
    "    join RDB$REF_CONSTRAINTS FKINFO on SRCTABLE.RDB$CONSTRAINT_NAME = FKINFO.RDB$CONSTRAINT_NAME\n"
    "    join RDB$RELATION_CONSTRAINTS FKTABLE on  FKINFO.RDB$CONST_NAME_UQ = FKTABLE.RDB$CONSTRAINT_NAME\n"
    "    join RDB$INDEX_SEGMENTS FKFIELD on FKTABLE.RDB$INDEX_NAME = FKFIELD.RDB$INDEX_NAME\n"
    "    join RDB$INDEX_SEGMENTS SRCFIELD on SRCTABLE.RDB$INDEX_NAME = SRCFIELD.RDB$INDEX_NAME and\n"
    "          FKFIELD.RDB$FIELD_POSITION = SRCFIELD.RDB$FIELD_POSITION\n"
    "where\n"
    "    SRCTABLE.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'\n"
    "order by SRCTABLE.RDB$RELATION_NAME, SRCTABLE.RDB$CONSTRAINT_NAME, FKFIELD.RDB$FIELD_POSITION, "
    "SRCFIELD.RDB$FIELD_POSITION";

// Each row gives the constraint name, owning table and column, referenced table and column, and
// the delete and update actions, with one row per foreign-key column.
const char* const MsSqlServerRelationsSQL =
    " SELECT f.name AS ForeignKey,\n"
    " OBJECT_NAME(f.parent_object_id) AS TableName,\n"
    " COL_NAME(fc.parent_object_id, fc.parent_column_id) AS ColumnName,\n"
    " OBJECT_NAME (f.referenced_object_id) AS ReferenceTableName,\n"
    " COL_NAME(fc.referenced_object_id, fc.referenced_column_id) AS ReferenceColumnName,\n"
    " f.delete_referential_action_desc ,\n"
    " f.update_referential_action_desc\n"
    " FROM sys.foreign_keys AS f INNER JOIN sys.foreign_key_columns AS fc ON f.OBJECT_ID = "
    "fc.constraint_object_id\n"
    " order by TableName , ForeignKey";

// is_computed and is_nullable come back as "1" or "0", which the details reader compares against
// "1".
const char* const MsSqlServerColumnInfoSQL =
    "select\n"
    "  OBJECT_NAME(Col.OBJECT_ID) TABLE_NAME,\n"
    "  Col.name COLUMN_NAME,\n"
    "  Col.is_computed READONLY,\n"
    "  Col.is_nullable NULLABLE\n"
    "FROM sys.columns AS Col WITH(NOLOCK)\n"
    "\t left Join SysComments Comments WITH(NOLOCK) ON\tCol.object_id = Comments.id And Col.column_id = "
    "Comments.number\n"
    "\t join sys.tables WITH(NOLOCK) on OBJECT_NAME(Col.OBJECT_ID) = sys.tables.name";

// READ_ONLY is 1 for computed columns and NULLABLE is 1 when no NOT NULL flag is set. The field
// source names the column's domain.
const char* const FirebirdColumnInfoSQL =
    "SELECT\n"
    "  RDB$relation_fields.rdb$relation_name,\n"
    "  RDB$relation_fields.rdb$field_name,\n"
    "  RDB$relation_fields.RDB$FIELD_SOURCE,\n"
    "  RDB$relation_fields.RDB$DESCRIPTION,\n"
    "  case when RDB$FIELDS.RDB$COMPUTED_SOURCE is not null then 1 else 0 end READ_ONLY,\n"
    "  case when RDB$relation_fields.RDB$NULL_FLAG is null then 1 else 0 end NULLABLE\n"
    "FROM RDB$relation_fields left join RDB$FIELDS on\n"
    "  RDB$relation_fields.RDB$FIELD_SOURCE = RDB$FIELDS.RDB$FIELD_NAME";

// An out-of-range index and a NULL cell both give an empty string; present values are trimmed.
std::string Cell(const TTextRow& row, size_t index) {
    return index < row.size() && row[index] ? Trim(*row[index]) : std::string();
}

// Unlike Cell, keeps the text untrimmed; NULL gives an empty string.
std::string Text(const std::optional<std::string>& value) {
    return value ? *value : std::string();
}

// NULL gives 0, and atoi also gives 0 for text that does not start with a number.
int Int(const std::optional<std::string>& value) {
    return value ? std::atoi(value->c_str()) : 0;
}

}  // namespace

// The pk cell (index 5) is the column's 1-based position in the key and 0 for other columns.
// row.at throws when a row has fewer than six cells.
std::vector<TCatalogKey> SQLitePrimaryKeys(TODBCConnection& connection, const std::string& table) {
    std::vector<TCatalogKey> keys;
    // cid, name, type, notnull, dflt_value, pk (position in the key)
    for (const TTextRow& row : QueryTextRows(connection, "PRAGMA table_info(" + QuoteName(table, '"') + ")"))
        if (Int(row.at(5)) > 0)
            keys.push_back({Text(row.at(1)), Int(row.at(5))});
    return keys;
}

// The key columns of the named table in the current database, each with its position in the
// primary index.
std::vector<TCatalogKey> MySqlPrimaryKeys(TODBCConnection& connection, const std::string& table) {
    std::vector<TCatalogKey> keys;
    for (const TTextRow& row :
         QueryTextRows(connection, "SELECT COLUMN_NAME, SEQ_IN_INDEX FROM information_schema.STATISTICS "
                                   "WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME = 'PRIMARY' AND TABLE_NAME = " +
                                       QuoteName(table, '\'')))
        keys.push_back({Text(row.at(0)), Int(row.at(1))});
    return keys;
}

// Each query row becomes one relation record, its cells taken by position and trimmed.
TRelationInfoArray FirebirdRelations(TODBCConnection& connection) {
    TRelationInfoArray relations;
    for (const TTextRow& row : QueryTextRows(connection, FirebirdRelationsSQL))
        relations.push_back({Cell(row, 0), Cell(row, 1), Cell(row, 2), Cell(row, 3), Cell(row, 4), Cell(row, 5),
                             Cell(row, 6), Cell(row, 7), Cell(row, 8), Cell(row, 9)});
    return relations;
}

TRelationInfoArray MsSqlServerRelations(TODBCConnection& connection) {
    TRelationInfoArray relations;
    // SQL Server's query has no unique-constraint or index name, so those stay empty and the
    // constraint type is fixed as "FOREIGN KEY". The update and delete actions are read from
    // columns 6 and 5 to fit the record's order.
    for (const TTextRow& row : QueryTextRows(connection, MsSqlServerRelationsSQL))
        relations.push_back({Cell(row, 1), Cell(row, 0), "FOREIGN KEY", "", Cell(row, 6), Cell(row, 5), Cell(row, 3),
                             "", Cell(row, 2), Cell(row, 2)});
    return relations;
}

void FirebirdColumnDetails(TODBCConnection& connection, TColumnDetailsMap& details) {
    // The key combines table and column name, so a later row with the same pair replaces an
    // earlier one. The description (column 3) is kept untrimmed, unlike the other cells.
    for (const TTextRow& row : QueryTextRows(connection, FirebirdColumnInfoSQL))
        details[ColumnDetailsKey(Cell(row, 0), Cell(row, 1))] = {Cell(row, 2), row.size() > 3 && row[3] ? *row[3] : "",
                                                                 Cell(row, 4) == "1", Cell(row, 5) == "1"};
}

void MsSqlServerColumnDetails(TODBCConnection& connection, TColumnDetailsMap& details) {
    for (const TTextRow& row : QueryTextRows(connection, MsSqlServerColumnInfoSQL))
        details[ColumnDetailsKey(Cell(row, 0), Cell(row, 1))] = {"", "", Cell(row, 2) == "1", Cell(row, 3) == "1"};
}

void ApplyFirebirdColumnDetails(const TColumnDetails* found, const std::string&, TFieldInfo& info) {
    // Firebird columns are never marked auto-increment here. A column without details gets no type
    // name and is writable and nullable, while its description is left as it was.
    info.AutoInc = false;
    if (found) {
        info.DataTypeName = found->DomainName;
        info.Description = found->Description;
        info.ReadOnly = found->ReadOnly;
        info.Nullable = found->Nullable;
    } else {
        info.DataTypeName.clear();
        info.ReadOnly = false;
        info.Nullable = true;
    }
}

void ApplyMsSqlServerColumnDetails(const TColumnDetails* found, const std::string& typeName, TFieldInfo& info) {
    // Without details, ReadOnly and Nullable keep their previous values. Auto-increment comes from
    // the driver's type name containing "identity", as in "int identity".
    if (found) {
        info.ReadOnly = found->ReadOnly;
        info.Nullable = found->Nullable;
    }
    info.AutoInc = ContainsText(typeName, "identity");
}

}  // namespace brevan
