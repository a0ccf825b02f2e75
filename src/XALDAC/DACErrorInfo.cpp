#include "XALDAC/DACErrorInfo.h"

#include "XALDAC/ODBCError.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

struct TCodeType {
    std::int32_t Code;
    TErrorType Type;
};

constexpr TCodeType FirebirdCodes[] = {
    {335544336, tpDeadLock}, {335544345, tpDeadLock}, {-901, tpDeadLock},
    {335544347, tpInvalidFieldValue}, {335544349, tpUniqueIndexViolation},
    {335544466, tpForeignKeyViolation}, {-530, tpForeignKeyViolation},
    {335544663, tpCircularReference}, {-693, tpCircularReference},
    {335544665, tpPrimaryKeyViolation}, {-803, tpPrimaryKeyViolation},
    {-923, tpServerLinkFailure}, {-902, tpServerLinkFailure},
};

constexpr TCodeType MsSqlServerCodes[] = {
    {64, tpServerLinkFailure}, {10054, tpServerLinkFailure}, {-2147467259, tpServerLinkFailure},
    {217, tpCircularReference}, {547, tpForeignKeyViolation}, {1222, tpDeadLock},
    {2627, tpPrimaryKeyViolation},
};

// MariaDB/MySQL server and client error numbers. 1062 (duplicate entry) is
// told apart by the key name in the message.
constexpr TCodeType MySqlCodes[] = {
    {1451, tpForeignKeyViolation}, {1452, tpForeignKeyViolation}, {1213, tpDeadLock},
    {1205, tpDeadLock}, {1264, tpInvalidFieldValue}, {1366, tpInvalidFieldValue},
    {1406, tpInvalidFieldValue}, {1292, tpInvalidFieldValue}, {1048, tpInvalidFieldValue},
    {2002, tpServerLinkFailure}, {2003, tpServerLinkFailure}, {2006, tpServerLinkFailure},
    {2013, tpServerLinkFailure},
};

template <size_t N>
TErrorType Lookup(const TCodeType (&table)[N], std::int32_t code) {
    for (const TCodeType& entry : table)
        if (entry.Code == code)
            return entry.Type;
    return tpUknown;
}

TErrorType PostgreSQLState(const std::string& state, const std::string& message) {
    if (state == "23505")
        return ContainsText(message, "_pkey") ? tpPrimaryKeyViolation : tpUniqueIndexViolation;
    if (state == "23503")
        return tpForeignKeyViolation;
    if (state == "40P01" || state == "40001" || state == "55P03")
        return tpDeadLock;
    if (state == "23502" || state == "23514" || state.starts_with("22"))
        return tpInvalidFieldValue;
    if (state.starts_with("08") || state == "57P01")
        return tpServerLinkFailure;
    if (state == "54001")
        return tpCircularReference;
    return tpUknown;
}

TErrorType MySqlDiagnostic(std::int32_t code, const std::string& message) {
    if (code == 1062)
        return ContainsText(message, "'PRIMARY'") ? tpPrimaryKeyViolation : tpUniqueIndexViolation;
    return Lookup(MySqlCodes, code);
}

TErrorType SQLiteMessage(const std::string& message) {
    if (ContainsText(message, "UNIQUE constraint failed") || ContainsText(message, "is not unique"))
        return tpUniqueIndexViolation;
    if (ContainsText(message, "PRIMARY KEY must be unique"))
        return tpPrimaryKeyViolation;
    if (ContainsText(message, "FOREIGN KEY constraint failed"))
        return tpForeignKeyViolation;
    if (ContainsText(message, "database is locked") || ContainsText(message, "database table is locked"))
        return tpDeadLock;
    if (ContainsText(message, "NOT NULL constraint failed") || ContainsText(message, "CHECK constraint failed") ||
        ContainsText(message, "datatype mismatch"))
        return tpInvalidFieldValue;
    return tpUknown;
}

}  // namespace

std::string ErrorDescription(TErrorType type) {
    switch (type) {
    case tpPrimaryKeyViolation: return "Violation of primary key!";
    case tpForeignKeyViolation: return "Violation of foreign key!";
    case tpInvalidFieldValue: return "Invalid field value!";
    case tpDeadLock: return "Update conflicts with concurrent update!";
    case tpUniqueIndexViolation: return "Attempt to store duplicate value in unique index.";
    case tpCircularReference:
        return "A circular reference occured, or too many executions of the same execution.";
    case tpServerLinkFailure: return "Communication with database server has failed!";
    case tpUknown: break;
    }
    return "Unknown database error!";
}

TErrorType ErrorTypeOfCode(TDBType dbType, std::int32_t code) {
    switch (dbType) {
    case DBFirebird: return Lookup(FirebirdCodes, code);
    case DBMsSqlServer: return Lookup(MsSqlServerCodes, code);
    case DBMySql: return MySqlDiagnostic(code, "");
    default: return tpUknown;
    }
}

TErrorType ErrorTypeOfDiagnostic(TDBType dbType, std::int32_t code, const std::string& sqlState,
                                 const std::string& message) {
    switch (dbType) {
    case DBPostgreSQL: return PostgreSQLState(sqlState, message);
    case DBMySql: return MySqlDiagnostic(code, message);
    case DBSQLLite: return SQLiteMessage(message);
    default: return ErrorTypeOfCode(dbType, code);
    }
}

TErrorInfo ErrorInfoOf(TDBType dbType, const EODBCError& error) {
    for (const TDiagRec& record : error.DiagRecs()) {
        TErrorType type = ErrorTypeOfDiagnostic(dbType, record.NativeError(), record.SQLState(), record.ErrorMsg());
        if (type != tpUknown)
            return {type, ErrorDescription(type)};
    }
    return {tpUknown, ErrorDescription(tpUknown)};
}

}  // namespace brevan
