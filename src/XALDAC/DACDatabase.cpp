#include "XALDAC/DACDatabase.h"

#include <algorithm>

#include "XALDAC/DACCatalog.h"
#include "XALDAC/DACDialectRules.h"
#include "XALDAC/DACErrorInfo.h"
#include "XALDAC/DACLog.h"
#include "XALDAC/DACProduct.h"
#include "XALDAC/DACTransaction.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/SQLTransformation.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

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

std::string Cell(const TTextRow& row, size_t index) {
    return index < row.size() && row[index] ? Trim(*row[index]) : std::string();
}

std::string ColumnKey(const std::string& table, const std::string& column) {
    return UpperCase(Trim(table) + ";" + Trim(column));
}

}  // namespace

TDACDatabase::TDACDatabase(TODBCEnvironment* environment)
    : TODBCConnection(environment), FPool(std::make_unique<TDACConnectionPool>(*this)) {
    FPool->OnNewConnection = [this](TODBCConnection& connection) {
        if (OnNewConnection)
            OnNewConnection(connection);
    };
}

TDACDatabase::~TDACDatabase() {
    DACLogFailure("Closing a database", [this] { Close(); });
    ReleaseTransactions();
    FPool->FreeAll();
}

void TDACDatabase::ReleaseTransactions() noexcept {
    std::vector<TDACTransaction*> transactions;
    {
        TLockGuard lock(ODBCConnectionLock());
        transactions.swap(FTransactionsList);
    }
    for (TDACTransaction* transaction : transactions)
        transaction->DatabaseDestroyed();
}

TDBType TDACDatabase::DBType() {
    if (Connected())
        return DBTypeOf(DBMSKind());
    return Environment() ? DBTypeFromParams(Params(), *Environment()) : DBTypeFromDriverName(Params().Values("DRIVER"));
}

void TDACDatabase::AddTransaction(TDACTransaction* item) {
    if (!item)
        throw EAssertionFailed("Assertion failure");
    TLockGuard lock(ODBCConnectionLock());
    if (std::find(FTransactionsList.begin(), FTransactionsList.end(), item) == FTransactionsList.end())
        FTransactionsList.push_back(item);
}

void TDACDatabase::RemoveTransaction(TDACTransaction* item) {
    if (!item)
        throw EAssertionFailed("Assertion failure");
    TLockGuard lock(ODBCConnectionLock());
    if (item->Active())
        item->Rollback();
    std::erase(FTransactionsList, item);
}

int TDACDatabase::TransactionCount() const {
    TLockGuard lock(ODBCConnectionLock());
    return static_cast<int>(FTransactionsList.size());
}

// ---------------------------------------------------------------- connect

void TDACDatabase::CompleteConnectionParams() {
    TStringList params = Params();
    TDBType type = DBType();
    bool namesDriver = !Trim(params.Values("DRIVER")).empty();
    bool namesSource = !Trim(params.Values("DSN")).empty() || !Trim(params.Values("FILEDSN")).empty();
    if (type == DBUnspecified && (namesDriver || !namesSource))
        throw Exception("Unspecified odbc driver.");
    TConnectionFields fields{DatabaseName, ServerName, UserName, Password, Role};
    CompleteParams(type, params, fields);
    DatabaseName = fields.DatabaseName;
    ServerName = fields.ServerName;
    SetParams(params);
}

void TDACDatabase::DoConnect() {
    TLockGuard lock(ODBCConnectionLock());
    CompleteConnectionParams();
    ClearTables();
    TODBCConnection::DoConnect();
    try {
        FDefaultDriver = DriverType();
        FDriverVersion = ParseDriverVersion(GetInfoText(SQL_DRIVER_VER));
        LoadDialectRules();
        LoadRelationList();
    } catch (...) {
        DACLogFailure("Closing a database after a failed connect", [this] { DoDisconnect(); });
        throw;
    }
}

void TDACDatabase::DoDisconnect() {
    TLockGuard lock(ODBCConnectionLock());
    std::vector<TDACTransaction*> transactions = FTransactionsList;
    for (auto it = transactions.rbegin(); it != transactions.rend(); ++it)
        DACLogFailure("Releasing a transaction at disconnect", [it] { (*it)->ResetConnection(); });
    FPool->FreeAll();
    FDefaultDriver = drvtUnspecified;
    ClearTables();
    FRelationList.clear();
    TODBCConnection::DoDisconnect();
}

void TDACDatabase::LoadDialectRules() {
    std::vector<TDialectRule> tableRows;
    if (TableExist("SYS_SQLTRANSFORMATION"))
        for (const TTextRow& row : QueryTextRows(*this, "SELECT * FROM SYS_SQLTRANSFORMATION"))
            tableRows.push_back({row.size() > 0 && row[0] ? *row[0] : "", row.size() > 1 && row[1] ? *row[1] : "", 1});
    RegisterDialectRules(SQLTransformations(), FDefaultDriver, tableRows);
}

void TDACDatabase::LoadRelationList() {
    FRelationList.clear();
    if (FDefaultDriver == drvtInterbase) {
        for (const TTextRow& row : QueryTextRows(*this, FirebirdRelationsSQL))
            FRelationList.push_back({Cell(row, 0), Cell(row, 1), Cell(row, 2), Cell(row, 3), Cell(row, 4),
                                     Cell(row, 5), Cell(row, 6), Cell(row, 7), Cell(row, 8), Cell(row, 9)});
    } else if (FDefaultDriver == drvtMsSqlServer) {
        for (const TTextRow& row : QueryTextRows(*this, MsSqlServerRelationsSQL))
            FRelationList.push_back({Cell(row, 1), Cell(row, 0), "FOREIGN KEY", "", Cell(row, 6), Cell(row, 5),
                                     Cell(row, 3), "", Cell(row, 2), Cell(row, 2)});
    }
}

// ---------------------------------------------------------------- metadata

void TDACDatabase::ClearTables() {
    FTableList.clear();
}

TStringList TDACDatabase::TableList() const {
    TLockGuard lock(ODBCConnectionLock());
    TStringList names;
    for (const TTableEntry& entry : FTableList)
        names.Add(entry.Name);
    return names;
}

void TDACDatabase::LoadTableNames(bool systemTables) {
    ClearTables();
    TStringList names;
    if (DBType() == DBMsSqlServer) {
        for (const TTextRow& row : QueryTextRows(*this, "select name from sys.tables WITH(NOLOCK) ORDER BY name"))
            names.Add(Cell(row, 0));
    } else {
        TODBCConnection* connection = FPool->GetConnection(nullptr);
        struct TGiveBack {
            TDACConnectionPool& Pool;
            TODBCConnection* Connection;
            ~TGiveBack() { DACLogFailure("Giving a connection back", [this] { Pool.CloseConnection(Connection); }); }
        } giveBack{*FPool, connection};
        connection->GetTableNames(names, ttTable);
        if (systemTables) {
            TStringList system;
            connection->StartTransaction();
            connection->GetTableNames(system, ttSystemTable);
            connection->Commit();
            names.AddStrings(system);
        }
    }
    for (int i = 0; i < names.Count(); ++i)
        FTableList.push_back({names[i], nullptr});
}

void TDACDatabase::GetTableNames(TStringList* list, bool systemTables, bool refresh) {
    TLockGuard lock(ODBCConnectionLock());
    if (refresh || FTableList.empty())
        LoadTableNames(systemTables);
    if (list)
        *list = TableList();
}

TDACDatabase::TTableEntry* TDACDatabase::FindTable(const std::string& tableName) {
    std::string name = Trim(tableName);
    for (TTableEntry& entry : FTableList)
        if (SameText(entry.Name, name))
            return &entry;
    return nullptr;
}

bool TDACDatabase::TableExist(const std::string& tableName, bool refresh) {
    TLockGuard lock(ODBCConnectionLock());
    GetTableNames(nullptr, false, refresh);
    return FindTable(tableName) != nullptr;
}

void TDACDatabase::LoadColumnInfo(TDBType type) {
    if (FFieldInfoLoaded)
        return;
    if (type == DBMsSqlServer) {
        for (const TTextRow& row : QueryTextRows(*this, MsSqlServerColumnInfoSQL))
            FFieldInfo[ColumnKey(Cell(row, 0), Cell(row, 1))] = {"", "", Cell(row, 2) == "1", Cell(row, 3) == "1"};
    } else if (type == DBFirebird) {
        for (const TTextRow& row : QueryTextRows(*this, FirebirdColumnInfoSQL))
            FFieldInfo[ColumnKey(Cell(row, 0), Cell(row, 1))] = {Cell(row, 2), row.size() > 3 && row[3] ? *row[3] : "",
                                                                 Cell(row, 4) == "1", Cell(row, 5) == "1"};
    }
    FFieldInfoLoaded = true;
}

void TDACDatabase::ApplyColumnInfo(TDBType type, const std::string& tableName, TFieldInfo& info,
                                   const std::string& typeName) {
    if (type != DBMsSqlServer && type != DBFirebird) {
        info.DataTypeName = typeName;
        return;
    }
    LoadColumnInfo(type);
    auto found = FFieldInfo.find(ColumnKey(tableName, info.FieldName));
    if (type == DBMsSqlServer) {
        if (found != FFieldInfo.end()) {
            info.ReadOnly = found->second.ReadOnly;
            info.Nullable = found->second.Nullable;
        }
        info.AutoInc = ContainsText(typeName, "identity");
        return;
    }
    info.AutoInc = false;
    if (found != FFieldInfo.end()) {
        info.DataTypeName = found->second.DomainName;
        info.Description = found->second.Description;
        info.ReadOnly = found->second.ReadOnly;
        info.Nullable = found->second.Nullable;
    } else {
        info.DataTypeName.clear();
        info.ReadOnly = false;
        info.Nullable = true;
    }
}

std::unique_ptr<std::vector<TFieldInfo>> TDACDatabase::ReadFields(const std::string& tableName) {
    TDBType type = DBType();
    auto fields = std::make_unique<std::vector<TFieldInfo>>();
    for (const TCatalogColumn& column : CatalogColumns(*this, tableName)) {
        TFieldInfo info;
        info.Size = column.ColumnSize;
        info.FieldName = column.ColumnName;
        info.DataType = FieldTypeForSQLType(column.DataType, static_cast<SQLULEN>(std::max(column.ColumnSize, 0)));
        info.Nullable = column.Nullable;
        ApplyColumnInfo(type, tableName, info, column.TypeName);
        fields->push_back(std::move(info));
    }
    for (const TCatalogKey& key : PrimaryKeyColumns(*this, type, tableName))
        for (TFieldInfo& info : *fields)
            if (SameText(info.FieldName, key.ColumnName)) {
                info.PrimaryKey = true;
                info.PKOrder = key.KeySeq;
            }
    return fields;
}

const std::vector<TFieldInfo>& TDACDatabase::GetFieldNames(const std::string& tableName, TStringList* list) {
    TLockGuard lock(ODBCConnectionLock());
    TTableEntry* entry = FindTable(tableName);
    if (!entry) {
        GetTableNames(nullptr, false, false);
        entry = FindTable(tableName);
    }
    if (!entry)
        throw Exception(FormatFixed("Table %s not found.", {tableName}));
    if (!entry->Fields)
        entry->Fields = ReadFields(entry->Name);
    if (list) {
        list->Clear();
        for (TFieldInfo& info : *entry->Fields)
            list->AddObject(info.FieldName, &info);
    }
    return *entry->Fields;
}

void TDACDatabase::GetPrimaryKeys(const std::string& tableName, TStringList& list) {
    list.Clear();
    if (Trim(tableName).empty())
        return;
    TLockGuard lock(ODBCConnectionLock());
    for (const TFieldInfo& info : GetFieldNames(tableName))
        if (info.PrimaryKey)
            list.Add(info.FieldName);
}

void TDACDatabase::ClearCache() {
    TLockGuard lock(ODBCConnectionLock());
    ClearTables();
    if (Connected())
        LoadRelationList();
    else
        FRelationList.clear();
}

TErrorInfo TDACDatabase::GetErrorInfo(std::int32_t code) {
    TErrorType type = ErrorTypeOfCode(DBType(), code);
    return {type, ErrorDescription(type)};
}

TErrorInfo TDACDatabase::GetErrorInfo(const EODBCError& error) {
    return ErrorInfoOf(DBType(), error);
}

}  // namespace brevan
