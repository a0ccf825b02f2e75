/*
 * Implements the database object: connecting completes the connection lines from the product
 * record, opens the ODBC connection, then fixes the product the server reports and loads its
 * dialect rules and relations, disconnecting again if any of those steps fails. Table names and
 * per-table column lists are cached in FTableList. Nothing is read until GetTableNames or
 * GetFieldNames first needs it, and the cache is cleared on connect, disconnect and ClearCache.
 * Transactions register in FTransactionsList, and disconnect and destruction release them before
 * the pool frees its connections. Public methods take ODBCConnectionLock and call one another
 * while holding it.
 */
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

// Trimmed text of the cell at index, or an empty string when the row is shorter or the cell is
// null; index 0 of an empty row gives "".
std::string Cell(const TTextRow& row, size_t index) {
    return index < row.size() && row[index] ? Trim(*row[index]) : std::string();
}

}  // namespace

TDACDatabase::TDACDatabase(TODBCEnvironment* environment)
    : TODBCConnection(environment), FPool(std::make_unique<TDACConnectionPool>(*this)) {
    // Reads the database's OnNewConnection at each call rather than copying it, so a handler set
    // after construction is still reached; capturing this is sound because the database owns
    // FPool.
    FPool->OnNewConnection = [this](TODBCConnection& connection) {
        if (OnNewConnection)
            OnNewConnection(connection);
    };
}

TDACDatabase::~TDACDatabase() {
    // Close runs inside DACLogFailure, so the destructor still releases the transactions and frees
    // the pool after a failed close.
    DACLogFailure("Closing a database", [this] { Close(); });
    ReleaseTransactions();
    FPool->FreeAll();
}

void TDACDatabase::ReleaseTransactions() noexcept {
    std::vector<TDACTransaction*> transactions;
    {
        TLockGuard lock(ODBCConnectionLock());
        // The list is swapped out under the lock, so it is empty afterwards and DatabaseDestroyed
        // runs without the lock held; a transaction removing itself during that call finds nothing
        // to erase.
        transactions.swap(FTransactionsList);
    }
    for (TDACTransaction* transaction : transactions)
        transaction->DatabaseDestroyed();
}

TDBType TDACDatabase::DBType() {
    if (Connected())
        return FProduct->Type;
    // While closed, the type comes from the lines: from the environment when there is one,
    // otherwise from the DRIVER line alone.
    return Environment() ? DBTypeFromParams(Params(), *Environment()) : DBTypeFromDriverName(Params().Values("DRIVER"));
}

const TProductTraits& TDACDatabase::Product() {
    return Connected() ? *FProduct : ProductTraits(DBType());
}

void TDACDatabase::AddTransaction(TDACTransaction* item) {
    if (!item)
        throw EAssertionFailed("Assertion failure");
    TLockGuard lock(ODBCConnectionLock());
    // Adding the same transaction twice keeps one entry.
    if (std::find(FTransactionsList.begin(), FTransactionsList.end(), item) == FTransactionsList.end())
        FTransactionsList.push_back(item);
}

void TDACDatabase::RemoveTransaction(TDACTransaction* item) {
    if (!item)
        throw EAssertionFailed("Assertion failure");
    TLockGuard lock(ODBCConnectionLock());
    // An active item is rolled back even when it was never in the list; the rollback happens under
    // the lock before the erase.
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
    // Works on a copy of the lines and writes it back only at the end. An unknown product fails
    // when a DRIVER line is given (the driver was not recognised) or when no DSN or FILEDSN line
    // names a source. For example, only "DSN=x" passes, while no lines at all throws.
    TStringList params = Params();
    const TProductTraits& product = Product();
    bool namesDriver = !Trim(params.Values("DRIVER")).empty();
    bool namesSource = !Trim(params.Values("DSN")).empty() || !Trim(params.Values("FILEDSN")).empty();
    if (!product.Known() && (namesDriver || !namesSource))
        throw Exception("Unspecified odbc driver.");
    TConnectionFields fields{DatabaseName, ServerName, UserName, Password, Role};
    if (product.CompleteParams)
        product.CompleteParams(params, fields);
    // The product's fixed lines are set after CompleteParams, so they override any same-named line
    // it wrote.
    for (const TNamedValue& line : product.ConnectParams)
        params.SetValue(line.Name, line.Value);
    // Only the database and server names are copied back from the fields; UserName, Password and
    // Role keep their values.
    DatabaseName = fields.DatabaseName;
    ServerName = fields.ServerName;
    BracedConnectionValues = product.BracedConnectionValues;
    SetParams(params);
}

void TDACDatabase::DoConnect() {
    TLockGuard lock(ODBCConnectionLock());
    // The lines are completed before the base connect, and the table cache is cleared so nothing
    // cached from an earlier connection survives.
    CompleteConnectionParams();
    ClearTables();
    TODBCConnection::DoConnect();
    try {
        // The product the server names decides from here on.
        FProduct = &ProductTraits(DBTypeOf(DBMSKind()));
        FDriverVersion = ParseDriverVersion(GetInfoText(SQL_DRIVER_VER));
        LoadDialectRules();
        LoadRelationList();
    } catch (...) {
        // Once the base connect succeeded, a failure in the later steps disconnects before
        // rethrowing, so the object is never left connected with half-loaded rules.
        DACLogFailure("Closing a database after a failed connect", [this] { DoDisconnect(); });
        throw;
    }
}

void TDACDatabase::DoDisconnect() {
    TLockGuard lock(ODBCConnectionLock());
    // Iterates a copy, newest transaction first. Each ResetConnection failure is logged and the
    // rest still run, and the pool is freed only after the transactions gave their connections
    // back.
    std::vector<TDACTransaction*> transactions = FTransactionsList;
    for (auto it = transactions.rbegin(); it != transactions.rend(); ++it)
        DACLogFailure("Releasing a transaction at disconnect", [it] { (*it)->ResetConnection(); });
    FPool->FreeAll();
    FProduct = &ProductTraits(DBUnspecified);
    ClearTables();
    FRelationList.clear();
    TODBCConnection::DoDisconnect();
}

void TDACDatabase::LoadDialectRules() {
    std::vector<TDialectRule> tableRows;
    if (TableExist("SYS_SQLTRANSFORMATION"))
        for (const TTextRow& row : QueryTextRows(*this, "SELECT * FROM SYS_SQLTRANSFORMATION"))
            tableRows.push_back({row.size() > 0 && row[0] ? *row[0] : "", row.size() > 1 && row[1] ? *row[1] : "", 1});
    RegisterDialectRules(SQLTransformations(), DriverType(), FProduct->DialectRules, tableRows);
}

void TDACDatabase::LoadRelationList() {
    FRelationList.clear();
    // A product without a Relations reader leaves the list empty.
    if (FProduct->Relations)
        FRelationList = FProduct->Relations(*this);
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
    // With a product query, only its first column is used and systemTables has no effect.
    if (const char* sql = Product().TableNamesSQL) {
        for (const TTextRow& row : QueryTextRows(*this, sql))
            names.Add(Cell(row, 0));
    } else {
        // The catalogue is read on the database's own connection: a pooled
        // one would be opened for nothing else.
        TODBCConnection::GetTableNames(names, ttTable);
        if (systemTables) {
            TStringList system;
            TODBCConnection::GetTableNames(system, ttSystemTable);
            names.AddStrings(system);
        }
    }
    for (int i = 0; i < names.Count(); ++i)
        FTableList.push_back({names[i], nullptr});
}

void TDACDatabase::GetTableNames(TStringList* list, bool systemTables, bool refresh) {
    TLockGuard lock(ODBCConnectionLock());
    // The cache loads only when empty or on refresh, so systemTables matters only then. A later
    // call asking for system tables gets the cached list without them unless refresh is set.
    if (refresh || FTableList.empty())
        LoadTableNames(systemTables);
    if (list)
        *list = TableList();
}

// Case-insensitive match on the trimmed name. The pointer goes into FTableList, so it is invalid
// once the vector grows (FindView appends) or is cleared.
TDACDatabase::TTableEntry* TDACDatabase::FindTable(const std::string& tableName) {
    std::string name = Trim(tableName);
    for (TTableEntry& entry : FTableList)
        if (SameText(entry.Name, name))
            return &entry;
    return nullptr;
}

// A view serves where a table's columns are read (a view named STORE for the
// store grouping); it joins the cache under the catalogue's spelling.
TDACDatabase::TTableEntry* TDACDatabase::FindView(const std::string& viewName) {
    // Views are listed from the catalogue on every call. A match is appended to the cache, so the
    // next FindTable finds it without this query.
    TStringList views;
    TODBCConnection::GetTableNames(views, ttView);
    const std::string name = Trim(viewName);
    for (int i = 0; i < views.Count(); ++i)
        if (SameText(views[i], name)) {
            FTableList.push_back({views[i], nullptr});
            return &FTableList.back();
        }
    return nullptr;
}

bool TDACDatabase::TableExist(const std::string& tableName, bool refresh) {
    TLockGuard lock(ODBCConnectionLock());
    GetTableNames(nullptr, false, refresh);
    return FindTable(tableName) != nullptr;
}

void TDACDatabase::ApplyColumnDetails(const TProductTraits& product, const std::string& tableName, TFieldInfo& info,
                                      const std::string& typeName) {
    if (!product.ReadColumnDetails || !product.ApplyColumnDetails) {
        info.DataTypeName = typeName;
        return;
    }
    // Column details are read once, on first need, and the same map then serves every table.
    if (!FColumnDetailsLoaded) {
        product.ReadColumnDetails(*this, FColumnDetails);
        FColumnDetailsLoaded = true;
    }
    auto found = FColumnDetails.find(ColumnDetailsKey(tableName, info.FieldName));
    // A column without an entry passes null, leaving the product to work from typeName alone.
    product.ApplyColumnDetails(found != FColumnDetails.end() ? &found->second : nullptr, typeName, info);
}

std::unique_ptr<std::vector<TFieldInfo>> TDACDatabase::ReadFields(const std::string& tableName) {
    const TProductTraits& product = Product();
    auto fields = std::make_unique<std::vector<TFieldInfo>>();
    for (const TCatalogColumn& column : CatalogColumns(*this, tableName)) {
        TFieldInfo info;
        info.Size = column.ColumnSize;
        info.FieldName = column.ColumnName;
        // A negative column size is clamped to 0 before the unsigned conversion, so -1 becomes 0.
        info.DataType = FieldTypeForSQLType(column.DataType, static_cast<SQLULEN>(std::max(column.ColumnSize, 0)));
        info.Nullable = column.Nullable;
        ApplyColumnDetails(product, tableName, info, column.TypeName);
        fields->push_back(std::move(info));
    }
    // Each key marks the column whose name matches case-insensitively and stores its position in
    // the key.
    const std::vector<TCatalogKey> keys =
        product.PrimaryKeys ? product.PrimaryKeys(*this, tableName) : CatalogPrimaryKeys(*this, tableName);
    for (const TCatalogKey& key : keys)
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
        // Loads the table names only if the cache is empty, so this second lookup helps only on a
        // fresh cache; after that, views are tried.
        GetTableNames(nullptr, false, false);
        entry = FindTable(tableName);
    }
    if (!entry)
        entry = FindView(tableName);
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

std::string TDACDatabase::CatalogTableName(const std::string& tableName) {
    TLockGuard lock(ODBCConnectionLock());
    const TTableEntry* entry = FindTable(tableName);
    // Looks only in the cache without loading it, so an uncached name comes back unchanged.
    return entry ? entry->Name : tableName;
}

void TDACDatabase::GetPrimaryKeys(const std::string& tableName, TStringList& list) {
    list.Clear();
    // A blank name gives an empty list without touching the cache; an unknown table throws from
    // GetFieldNames.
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
    // Relations are reloaded only while connected, because reading them needs the server.
    if (Connected())
        LoadRelationList();
    else
        FRelationList.clear();
}

TErrorInfo TDACDatabase::GetErrorInfo(std::int32_t code) {
    // The product maps the code to a type; the description follows from the type alone.
    TErrorType type = ErrorTypeOfCode(Product(), code);
    return {type, ErrorDescription(type)};
}

TErrorInfo TDACDatabase::GetErrorInfo(const EODBCError& error) {
    return ErrorInfoOf(Product(), error);
}

TErrorClass TDACDatabase::ErrorClass(const EODBCError& error) {
    return ClassifyError(Product(), error);
}

}  // namespace brevan
