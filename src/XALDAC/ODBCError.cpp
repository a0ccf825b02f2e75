#include "XALDAC/ODBCError.h"

#include <cstring>

#include "XALDAC/ODBCApi.h"

namespace brevan {

namespace {

constexpr SQLSMALLINT DiagBufferSize = 256;

struct TRawDiag {
    SQLRETURN Result;
    std::string State;
    std::string Text;
    SQLINTEGER Native = 0;
};

TRawDiag ReadDiagRec(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number) {
    SQLCHAR state[DiagBufferSize] = {};
    SQLCHAR text[DiagBufferSize] = {};
    TRawDiag diag;
    diag.Result = ODBC().SQLGetDiagRec(handleType, handle, number, state, &diag.Native, text,
                                       DiagBufferSize, nullptr);
    const char* stateText = reinterpret_cast<const char*>(state);
    const char* messageText = reinterpret_cast<const char*>(text);
    diag.State.assign(stateText, strnlen(stateText, DiagBufferSize));
    diag.Text.assign(messageText, strnlen(messageText, DiagBufferSize));
    return diag;
}

std::string DiagBlock(const std::string& text, const std::string& state, SQLINTEGER native) {
    return text + "\r\nSQLSTATE : " + state + "\r\nNative error code: " + std::to_string(native) + "\r\n";
}

// The message for return codes that carry no diagnostic records.
std::string FixedText(SQLRETURN retCode) {
    switch (retCode) {
    case SQL_STILL_EXECUTING: return "Still executing";
    case SQL_NEED_DATA: return "Need data";
    case SQL_NO_DATA: return "No data found";
    case SQL_INVALID_HANDLE: return "Invalid handle";
    default: return "Unknown return code: " + std::to_string(retCode);
    }
}

std::string FallbackText(SQLRETURN retCode) {
    return "ODBC Return Code: " + std::to_string(retCode) + "\r\nNo ODBC diagnostic info available";
}

bool CarriesRecords(SQLRETURN retCode) {
    return retCode == SQL_SUCCESS_WITH_INFO || retCode == SQL_ERROR;
}

}  // namespace

EODBCError::EODBCError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN retCode)
    : EODBCError(ReadDiagnostics(handleType, handle, retCode), retCode) {}

EODBCError::EODBCError(TDiagnostics diagnostics, SQLRETURN retCode)
    : EDatabaseError(diagnostics.Message), FDiagRecs(std::move(diagnostics.Records)), FRetCode(retCode) {}

EODBCError::EODBCError(const EODBCError& source, const std::string& message)
    : EDatabaseError(message),
      FDiagRecs(source.FDiagRecs),
      FRetCode(source.FRetCode),
      FOriginalSQL(source.FOriginalSQL),
      FProcessedSQL(source.FProcessedSQL),
      FAdditionalInfo(source.FAdditionalInfo) {}

EODBCError::TDiagnostics EODBCError::ReadDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle,
                                                     SQLRETURN retCode) {
    TDiagnostics result;
    if (CarriesRecords(retCode)) {
        // Stop at the first result that is not success: some drivers misbehave
        // when asked again after their last record.
        for (SQLSMALLINT number = 1;; ++number) {
            TRawDiag diag = ReadDiagRec(handleType, handle, number);
            if (!ODBCSucceeded(diag.Result))
                break;
            result.Message += DiagBlock(diag.Text, diag.State, diag.Native);
            result.Records.emplace_back(diag.State, diag.Text, diag.Native);
        }
    } else {
        result.Message = FixedText(retCode);
    }
    if (result.Message.empty())
        result.Message = FallbackText(retCode);
    return result;
}

void RaiseODBCError(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN retCode) {
    throw EODBCError(handleType, handle, retCode);
}

std::string GetDiagText(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN retCode) {
    std::string text;
    if (CarriesRecords(retCode)) {
        for (SQLSMALLINT number = 1;; ++number) {
            TRawDiag diag = ReadDiagRec(handleType, handle, number);
            if (number == 1 && diag.Result == SQL_INVALID_HANDLE)
                throw Exception("Invalid handleType");
            if (diag.Result != SQL_SUCCESS)
                break;
            text += DiagBlock(diag.Text, diag.State, diag.Native);
        }
    } else {
        text = FixedText(retCode);
    }
    return text.empty() ? FallbackText(retCode) : text;
}

}  // namespace brevan
