// ODBC return codes and the layer's exception: every failed ODBC call becomes
// an EODBCError carrying the diagnostic records of its handle exactly as the
// driver gave them.
#pragma once

#include <sql.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/StringList.h"

namespace brevan {

// True exactly for SQL_SUCCESS (0) and SQL_SUCCESS_WITH_INFO (1): the code is
// taken as unsigned 16-bit, so every negative code fails.
constexpr bool ODBCSucceeded(SQLRETURN rc) {
    return static_cast<std::uint16_t>(rc) < 2;
}

// One diagnostic record.
class TDiagRec {
public:
    TDiagRec(std::string sqlState, std::string errorMsg, std::int32_t nativeError)
        : FSQLState(std::move(sqlState)), FNativeError(nativeError), FErrorMsg(std::move(errorMsg)) {}
    const std::string& SQLState() const { return FSQLState; }
    std::int32_t NativeError() const { return FNativeError; }
    const std::string& ErrorMsg() const { return FErrorMsg; }

private:
    std::string FSQLState;
    std::int32_t FNativeError;
    std::string FErrorMsg;
};

// A failed ODBC call. The message is one block per diagnostic record
// (text, "SQLSTATE : ", "Native error code: ", each line ending in CR LF), or
// a fixed text for return codes that carry no records.
class EODBCError : public EDatabaseError {
public:
    // Reads every diagnostic record of the handle (for codes 1 and -1).
    EODBCError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN retCode);
    // The same error under another message (records and SQL texts kept).
    EODBCError(const EODBCError& source, const std::string& message);

    int Count() const { return static_cast<int>(FDiagRecs.size()); }
    const TDiagRec& DiagRec(int index) const { return FDiagRecs.at(index); }
    const std::vector<TDiagRec>& DiagRecs() const { return FDiagRecs; }
    SQLRETURN RetCode() const { return FRetCode; }

    // Filled by statements before the error leaves them.
    const TStringList& OriginalSQL() const { return FOriginalSQL; }
    const TStringList& ProcessedSQL() const { return FProcessedSQL; }
    const TStringList& AdditionalInfo() const { return FAdditionalInfo; }
    void SetOriginalSQL(const TStringList& lines) { FOriginalSQL = lines; }
    void SetProcessedSQL(const TStringList& lines) { FProcessedSQL = lines; }
    void SetAdditionalInfo(const TStringList& lines) { FAdditionalInfo = lines; }

    // The records of a handle, each message read whole, and the message they
    // make. Shared with GetDiagText.
    struct TDiagnostics {
        std::string Message;
        std::vector<TDiagRec> Records;
        bool InvalidHandle = false;  // the first read said SQL_INVALID_HANDLE
    };
    static TDiagnostics ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN retCode);

private:
    EODBCError(TDiagnostics diagnostics, SQLRETURN retCode);

    std::vector<TDiagRec> FDiagRecs;
    SQLRETURN FRetCode;
    TStringList FOriginalSQL;
    TStringList FProcessedSQL;
    TStringList FAdditionalInfo;
};

[[noreturn]] void RaiseODBCError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN retCode);

// The checking helper every ODBC call of the layer goes through.
inline void CheckODBC(SQLRETURN retCode, SQLSMALLINT handleType, SQLHANDLE handle) {
    if (!ODBCSucceeded(retCode))
        RaiseODBCError(handleType, handle, retCode);
}

// The text an EODBCError would carry, without raising (for failures that are
// only logged). SQL_INVALID_HANDLE on the first record raises Exception
// "Invalid handleType".
std::string GetDiagText(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN retCode);

}  // namespace brevan
