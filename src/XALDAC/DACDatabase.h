// The database object the rest of the system connects: an ODBC connection
// that knows its product, completes its connection lines for it, loads the
// dialect rules, caches table and column metadata, and lends pooled
// connections to its transactions.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "XALDAC/DACConnectionPool.h"
#include "XALDAC/DACErrorInfo.h"
#include "XALDAC/DACTypes.h"
#include "XALDAC/ProductTraits.h"
#include "XALDAC/ODBCConnection.h"

namespace brevan {

class EODBCError;
class TDACTransaction;

class TDACDatabase : public TODBCConnection {
public:
    explicit TDACDatabase(TODBCEnvironment* environment = nullptr);
    // Closes; the transactions still on it give their connections back and
    // forget it. Never throws.
    ~TDACDatabase() override;

    std::string DatabaseName, ServerName, UserName, Password, Role;
    // A new pooled connection was opened.
    TDACConnectionPool::TNewConnectionEvent OnNewConnection;

    // While connected, the product the server names; while closed, the one
    // the connection lines name.
    TDBType DBType();
    // The record of that product: chosen at connect; while closed, looked
    // up from the lines (parameter completion and profiles need it then).
    const TProductTraits& Product();
    // SQL_DRIVER_VER read at connect (see ParseDriverVersion).
    std::uint64_t DriverVersion() const { return FDriverVersion; }

    // The transactions whose default database this is (not owned).
    void AddTransaction(TDACTransaction* item);
    // An open transaction of the leaving item is rolled back first.
    void RemoveTransaction(TDACTransaction* item);
    int TransactionCount() const;
    TDACConnectionPool& Pool() { return *FPool; }

    // Metadata cache. Names are compared without regard to case; the cached
    // spelling is the one the catalogue gave.
    void GetTableNames(TStringList* list, bool systemTables = false, bool refresh = false);
    bool TableExist(const std::string& tableName, bool refresh = false);
    // The columns of a table ("Table %s not found." when unknown); list (if
    // given) receives the names with pointers to the cached infos.
    const std::vector<TFieldInfo>& GetFieldNames(const std::string& tableName, TStringList* list = nullptr);
    void GetPrimaryKeys(const std::string& tableName, TStringList& list);
    // The table's (or view's) name as the catalogue spells it, once its
    // columns were read (GetFieldNames); otherwise the name given.
    std::string CatalogTableName(const std::string& tableName);
    void ClearCache();
    TStringList TableList() const;
    const TRelationInfoArray& RelationList() const { return FRelationList; }

    // The class of a native error code of this product.
    TErrorInfo GetErrorInfo(std::int32_t code);
    // The class of an error, using also its SQLSTATE and message.
    TErrorInfo GetErrorInfo(const EODBCError& error);
    // Whether an error says a table is missing, a lock was in the way or the
    // connection went (see ClassifyError).
    TErrorClass ErrorClass(const EODBCError& error);

protected:
    void DoConnect() override;
    void DoDisconnect() override;

private:
    struct TTableEntry {
        std::string Name;
        std::unique_ptr<std::vector<TFieldInfo>> Fields;
    };

    void CompleteConnectionParams();
    void LoadDialectRules();
    void LoadRelationList();
    void LoadTableNames(bool systemTables);
    void ClearTables();
    TTableEntry* FindTable(const std::string& tableName);
    TTableEntry* FindView(const std::string& viewName);
    std::unique_ptr<std::vector<TFieldInfo>> ReadFields(const std::string& tableName);
    void ApplyColumnDetails(const TProductTraits& product, const std::string& tableName, TFieldInfo& info,
                            const std::string& typeName);
    void ReleaseTransactions() noexcept;

    std::unique_ptr<TDACConnectionPool> FPool;
    std::vector<TDACTransaction*> FTransactionsList;
    TRelationInfoArray FRelationList;
    std::vector<TTableEntry> FTableList;
    TColumnDetailsMap FColumnDetails;
    bool FColumnDetailsLoaded = false;
    std::uint64_t FDriverVersion = 0;
    const TProductTraits* FProduct = &ProductTraits(DBUnspecified);
};

}  // namespace brevan
