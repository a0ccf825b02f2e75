// What the data access corrects for each ODBC driver (not the product): one
// record per driver kind. A connection picks its record once when it
// connects; its statements, cursors and parameters read it from there. Every
// test of which driver a connection uses is a field of this record.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <span>
#include <string>
#include <string_view>

#include "XALDAC/ODBCDriverKind.h"

namespace brevan {

class TODBCSQLVAR;
class TStringList;
struct TParamBinding;

// Results read row by row. Some drivers (SQLite's) read a forward-only
// query row by row only on a connection in auto-commit mode, for a
// statement without parameters, and while no other statement of the
// connection reads so; any other result they read whole into memory first.
// On such a connection:
// - a SELECT that may read so gets its parameters written into its text
//   (ODBCParamLiterals.h);
// - every other text gets a static cursor, which the driver runs whole and
//   at once: a forward-only WITH ... INSERT or PRAGMA it would run only as
//   its rows are fetched, that is not at all when nobody fetches them;
// - a SELECT with a computed column is read whole too (the driver types
//   such a column from its first row only then): its parameters stay bound,
//   and without any it gets a static cursor;
// - no transaction starts while a statement reads so: switching auto-commit
//   off ends that read, and the driver then reports the end of the rows.
struct TRowByRowReads {
    // Whether a connection with these completed lines reads so and binds
    // parameters the way WriteLiteral writes them.
    bool (*Enabled)(const TStringList& lines);
    // Whether the text is a SELECT, the one kind of text left to read so.
    bool (*Select)(std::string_view text);
    // The text of a parameter bound as binding says (false: none).
    bool (*WriteLiteral)(const TODBCSQLVAR& param, const TParamBinding& binding, std::string& literal);
};

struct TDriverTraits {
    TODBCDrvType Kind = drvtUnspecified;
    // The product whose driver it is (a product from a driver's library file).
    TDBMSKind Product = TDBMSKind::Unspecified;

    // Connection attributes set to 1 right after connecting.
    std::span<const SQLINTEGER> ConnectAttributes = {};
    // The schema is the user name in upper case.
    bool UpperCaseSchema = false;

    // Result columns: the SQL type a described type stands for (null: the
    // type as described).
    SQLSMALLINT (*CorrectSQLType)(SQLSMALLINT sqlType, SQLULEN size) = nullptr;
    // The least buffer of a bound VARCHAR column (0: its size decides).
    SQLLEN MinVarCharBuffer = 0;
    // The driver fixes the type of a result column without a declared type
    // (an expression) at the first execution of a prepared statement, from
    // that execution's first row: executed again, the statement keeps types
    // that a fresh prepare could give otherwise.
    bool ResultTypesFixedByFirstRow = false;
    // Long wide text arrives as UTF-8 bytes widened one by one.
    bool WidenedUtf8LongText = false;
    // The driver reads dates from text itself and gives a null for text it
    // cannot read ("2026-13-45", "garbage"): a null date is read again as
    // text to tell a missing value from one that is no date.
    bool UnreadableDatesAsNull = false;
    // SQLCancel also closes the statement it is given, so a statement in
    // flight is interrupted through an idle one of its connection (the
    // driver interrupts the whole connection).
    bool CancelClosesStatement = false;
    // "::" in SQL is the product's cast (PostgreSQL: count(*)::int) and is
    // sent as it is; elsewhere it stands for a literal colon.
    bool DoubleColonIsCast = false;

    // Parameters: the driver's descriptions are of no use (it describes
    // every parameter as long text), so each keeps the type of its value.
    bool KeepsParamTypes = false;
    // A timestamp on a whole day is sent as a date, since the product
    // compares dates as text.
    bool WholeDaysAsDates = false;
    // The C type of a date parameter.
    SQLSMALLINT DateCType = SQL_C_TYPE_DATE;
    // A time parameter is the driver's own time type, in binary.
    bool TimeAsSsTime2 = false;
    // Date and time parameters are bound with the sizes the driver wants
    // (datetime 23 and 3 digits, time 16 and 7) and a null one with size 1.
    bool ExplicitParamSizes = false;
    // A date put into a text parameter is written in a fixed picture rather
    // than in the C formats.
    bool DateTextPictures = false;

    // Row-by-row reads (null: the driver reads every result its own way).
    const TRowByRowReads* RowByRow = nullptr;
};

// The record of a driver kind.
const TDriverTraits& DriverTraits(TODBCDrvType kind);
// The record of a driver not recognised, or of a closed connection: no
// corrections.
inline const TDriverTraits& UnknownDriver() { return DriverTraits(drvtUnspecified); }

// The record of a driver that may not be known yet (null: a statement whose
// connection is closed).
inline const TDriverTraits& DriverOrUnknown(const TDriverTraits* driver) {
    return driver ? *driver : UnknownDriver();
}

}  // namespace brevan
