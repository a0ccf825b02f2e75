// The host of the embedded script engine. SQL may carry script blocks
// (<SCRIPT> ... </SCRIPT>, <CODE> ... </CODE>): each block is compiled, run,
// and replaced by the text its program printed. Programs reach the database,
// the run parameters, temporary tables and generators through the script
// API that the host registers.
//
//   TScript script;
//   script.Database = &database;
//   script.Transaction = &transaction;
//   std::string sql = script.ExecuteScripts(text, "SCRIPT", nullptr, &params);
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "XALDAC/DACParams.h"
#include "pascal/Runtime.h"
#include "rtl/Exception.h"
#include "rtl/Lock.h"
#include "rtl/StringList.h"

namespace brevan {

class TDACDatabase;
class TDACTransaction;
class TDACSQL;
class TXalDictionary;

// A script block failed; the message is its result text.
class EScriptError : public Exception {
public:
    using Exception::Exception;
};

struct TScriptResult {
    std::uint16_t ResultCode = 0;  // 0: success
    std::string ResultString;      // the output, or the error text
};

// Sender is always null; NewName is the created table, OldName the name the script asked for.
using TScriptCreateTmpTable =
    std::function<void(void* sender, const std::string& oldName, const std::string& newName)>;

// One row field as DS_GetFieldByName hands it to the script.
struct TFieldResultValue {
    std::string AsString;
    std::int32_t AsInteger = 0;
    double AsFloat = 0;
};

// Result code of a program that printed "ERROR: text".
inline constexpr std::uint16_t ScriptErrorResultCode = 9999;

// The lock under which every script of the process compiles and runs.
TReentrantLock& ScriptLock();

// The limits every block runs with unless a host says otherwise.
pascal::RunLimits DefaultScriptLimits();

class TScript {
public:
    TScript();
    ~TScript();
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    // Replaces every scriptTag block of str by its output; raises the
    // block's ResultString when a block fails.
    std::string ExecuteScripts(std::string str, const std::string& scriptTag, const TStringList* constants,
                               TDACParams* params);
    // The same for several tags in turn (every block of the first, then of
    // the next). Output is never searched for blocks, under any of the tags:
    // printed text is never run as a script.
    std::string ExecuteScripts(std::string str, std::initializer_list<std::string_view> scriptTags,
                               const TStringList* constants, TDACParams* params);
    // Compiles and runs one program; script errors come back in result.
    void ExecuteScript(const std::string& scriptCode, TDACParams* params, TScriptResult& result,
                       const TStringList* constants = nullptr);
    // Frees every dataset the running program opened.
    void ClearList();

    TScriptCreateTmpTable OnCreateTmpTable;
    // RowsAffected of the query whose SQL holds the scripts; empty: no query.
    std::function<std::int64_t()> QueryRowsAffected;
    TDACDatabase* Database = nullptr;
    TDACTransaction* Transaction = nullptr;
    TStringList Constants;
    // The dictionary of the caller's script; the host itself does not use it.
    TXalDictionary* ScriptDic = nullptr;
    // The bounds of every block this host runs (DefaultScriptLimits unless set).
    pascal::RunLimits Limits;

    // The host side of the script API.
    std::string ExecuteQuery(const std::string& sql);
    int DS_Execute(const std::string& sql);
    void DS_Free(int handle);
    bool DS_EOF(int handle);
    bool DS_BOF(int handle);
    void DS_Next(int handle);
    TFieldResultValue DS_GetFieldByName(int handle, const std::string& fieldName);
    void ShowMessage_(const std::string& text);
    TDACParam* GetParam(const std::string& name) const;
    bool GetParamIsNull(const std::string& name) const;
    std::string GetParamValue(const std::string& name) const;
    void SetParamValue(const std::string& name, const Variant& value);
    bool FindParam(const std::string& name) const;
    std::string GetSelectedStores(int user);
    std::string CreateTempTable(const std::string& tableName, const std::string& field, const std::string& values);
    static std::string StrReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                                  bool replaceAll, bool ignoreCase);
    std::string GetTableFields(const std::string& tableNames, const std::string& aliases);
    std::int64_t RowsAffected() const;
    std::int64_t GenID(const std::string& name, std::int64_t increment);
    bool TableExist(const std::string& name);
    std::string DataBaseType();
    void Write(const std::string& text) { ResultVar += text; }
    const std::string& GetResult() const { return ResultVar; }

    // Compilations made by every host of the process (cached blocks do not compile).
    static std::int64_t CompilationCount();

private:
    TDACDatabase& RequireDatabase();
    TDACTransaction& RequireTransaction();
    std::int64_t NextTempTableId();
    void RunProgram(const std::string& code, TScriptResult& result);

    std::string ResultVar;
    // A dataset opened by DS_Execute: BOF until the first DS_Next. It holds
    // its statement only while rows are left to read: a result of one row
    // or none, and one read to its end, keep only the row they stand on, so
    // that a program that never calls DS_Free holds no statement for them
    // (each statement held makes freeing every other one dearer in the
    // driver manager, which walks them all).
    struct TScriptDataset {
        // The statement; it stands on the current row, or on the row after
        // it while Row holds the current one.
        std::unique_ptr<TDACSQL> Statement;
        // The current row's values when the statement is not on it.
        std::vector<std::string> Columns;
        std::vector<TFieldResultValue> Row;
        bool RowHeld = false;
        // What reading the row after the first one raised: raised again
        // when the program moves there.
        std::exception_ptr NextError;
        bool BOF = true;
        bool Eof = false;
    };
    TScriptDataset& Dataset(int handle);
    // Row takes the values of the row the statement stands on; the
    // statement goes when that was its last row.
    static void HoldRow(TScriptDataset& dataset, bool rowRead);
    std::map<int, TScriptDataset> QueryList;
    int FLastHandle = 0;
    TDACParams* ScripTDACParams = nullptr;
};

}  // namespace brevan
