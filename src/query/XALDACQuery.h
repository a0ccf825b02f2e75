// The query of ETL scripts: its SQL may declare parameters (<PARAMS>), hold
// script blocks (<SCRIPT>, <CODE>) and consist of several <SQL> sections run
// one after the other, the last SELECT (or WITH) giving the rows. A section
// with a <NAME> is a SELECT whose rows go into a new temporary table TMP_n;
// later SQL naming it reads that table; closing the query drops it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "XALDAC/DACParams.h"
#include "XALDAC/DACQuery.h"
#include "rtl/StringList.h"

namespace brevan {

class TScript;

// prNone: the parameter dialog is never shown; the others allow it.
enum class TVisibleParams { prNew, prAll, prNone };
using enum TVisibleParams;

class TXALDACQuery : public TDACQuery {
public:
    using TCreateTableName =
        std::function<void(TXALDACQuery& sender, const std::string& oldName, const std::string& newName)>;
    using TQueryEvent = std::function<void(TXALDACQuery& sender)>;

    TXALDACQuery();
    // Closes and drops the temporary tables. Never throws.
    ~TXALDACQuery() override;

    // The SQL as written: declarations and sections included.
    const TStringList& SQL() const { return FSQL; }
    void SetSQL(const TStringList& lines);
    void SetSQLText(const std::string& text) { SetSQL(TStringList(text)); }
    // The SQL without its declaration block (after the parameters were prepared).
    const TStringList& PreparedSQL() const { return FPreparedSQL; }

    // The query's own parameters: the declared ones and those the SQL names.
    TDACParams& Params();
    TDACParam& ParamByName(const std::string& name) { return Params().ParamByName(name); }
    int ParamCount() { return Params().Count(); }
    // Values copied by name.
    void SetParams(const TODBCParams& params) { Params().AssignValues(params); }

    // Closes, unprepares and drops the temporary tables.
    void Close();
    // Drops the temporary tables of this query (only while closed); one that
    // cannot be dropped now stays listed for a later call.
    void DropTemporaryTables();
    // "TMP_n=Name" for each temporary table made by this query or its scripts.
    const TStringList& TemporaryTableNames() const { return FTemporaryTableNames; }

    bool AbortOnException = true;
    bool ShowExceptionMessages = true;
    bool ExecuteScripts = true;
    TVisibleParams VisibleParams = prNew;
    std::string FormCaption;
    TCreateTableName OnCreateTable;
    TQueryEvent ONAfterExecuteQuery;

protected:
    TODBCCursor* ExecuteCursor() override;

private:
    struct TTemporaryTable {
        std::string Name;
        std::string OldName;
        TODBCConnection* Connection;  // where a per-connection table lives
    };

    void PrepareParams();
    void AskParamValues(class TSQLParser& parser);
    void CheckUnansweredParams() const;
    // The sections (or the whole text) run; the cursor of the last SELECT.
    TODBCCursor* ExecuteSections();
    TODBCCursor* RunStatement(const std::string& sql, bool expectRows);
    void AssignStatementParams();
    void CheckParamHasValue(const std::string& name, const TDACParam* own) const;
    void CreateTempTableFromSelect(const std::string& name, const std::string& select, std::string& rest);
    std::string CreateTableText(const std::string& tableName, const std::string& select);
    std::string ExpandScripts(std::string text, TScript& script);
    void RememberTable(const std::string& newName, const std::string& oldName);
    std::string DecoratedMessage(int section, const std::string& message) const;

    TStringList FSQL;
    TStringList FPreparedSQL;
    TStringList FTemporaryTableNames;
    std::vector<TTemporaryTable> FTables;
    TDACParams FParams;
    TStringList FUnanswered;  // declared names no operator was asked for
    bool FSQLChanged = true;
};

}  // namespace brevan
