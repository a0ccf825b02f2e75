#include "XALDAC/ODBCError.h"

#include <cstring>
#include <limits>
#include <string_view>

#include "XALDAC/ODBCApi.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// A message is read at once into the largest buffer a SQLSMALLINT length can
// describe. Reading first with a smaller buffer and again at the reported
// length does not work with every driver: the PostgreSQL driver fixes its
// record size at the first request and hands a longer message back as several
// records, each cut at a byte count (inside a UTF-8 character, too).
constexpr SQLSMALLINT DiagTextSize = 32767;

struct TRawDiag {
    SQLRETURN Result;
    std::string State;
    std::string Text;
    SQLINTEGER Native = 0;
};

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes a UTF-8 sequence starting with this byte has.
size_t SequenceLength(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

// Where a UTF-8 sequence that the end of the text cut short starts (the
// text's size when none was cut).
size_t CutSequenceStart(std::string_view text) {
    size_t lead = text.size();
    while (lead > 0 && text.size() - lead < 3 && IsContinuationByte(text[lead - 1]))
        --lead;
    if (lead == 0)
        return text.size();
    return text.size() - (lead - 1) < SequenceLength(text[lead - 1]) ? lead - 1 : text.size();
}

// Without a character that the end of the text cut short (a driver keeps
// only so many bytes of a message: the PostgreSQL driver about 4 KB). Text
// that is not UTF-8 is left as it is.
std::string_view WholeCharacters(std::string_view text) {
    const size_t start = CutSequenceStart(text);
    return start < text.size() && IsValidUtf8(text.substr(0, start)) ? text.substr(0, start) : text;
}

// One record with its whole message, ending on a whole character. A message
// still cut (longer than any length can say) keeps what was read and still
// counts as a record (the result is then SQL_SUCCESS_WITH_INFO).
TRawDiag ReadDiagRec(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number) {
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    TRawDiag diag;
    diag.Text.assign(DiagTextSize, '\0');
    SQLSMALLINT length = 0;
    diag.Result = ODBC().SQLGetDiagRec(handleType, handle, number, state, &diag.Native,
                                       reinterpret_cast<SQLCHAR*>(diag.Text.data()), DiagTextSize, &length);
    const size_t written = strnlen(diag.Text.data(), diag.Text.size());
    diag.Text.resize(WholeCharacters(std::string_view(diag.Text).substr(0, written)).size());
    const char* stateText = reinterpret_cast<const char*>(state);
    diag.State.assign(stateText, strnlen(stateText, SQL_SQLSTATE_SIZE));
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

// cppcheck-suppress passedByValue ; taken by value so that its records move into the exception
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
        for (SQLSMALLINT number = 1; number < std::numeric_limits<SQLSMALLINT>::max(); ++number) {
            TRawDiag diag = ReadDiagRec(handleType, handle, number);
            if (number == 1 && diag.Result == SQL_INVALID_HANDLE)
                result.InvalidHandle = true;
            if (!ODBCSucceeded(diag.Result))
                break;
            result.Message += DiagBlock(diag.Text, diag.State, diag.Native);
            result.Records.emplace_back(std::move(diag.State), std::move(diag.Text), diag.Native);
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
    EODBCError::TDiagnostics diagnostics = EODBCError::ReadDiagnostics(handleType, handle, retCode);
    if (diagnostics.InvalidHandle)
        throw Exception("Invalid handleType");
    return diagnostics.Message;
}

}  // namespace brevan
