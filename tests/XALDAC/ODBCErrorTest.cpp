/*
 * Checks how EODBCError and GetDiagText turn an ODBC return code and a handle's diagnostic records
 * into text. Codes that carry no records get fixed texts. SQL_ERROR or SQL_SUCCESS_WITH_INFO with
 * no records get a fallback that names the code. Real failures, from a missing driver and from
 * PostgreSQL exceptions, must give one block per record, identical through both paths. The last
 * test covers loading the entry-point table from a shared library.
 */
#include <gtest/gtest.h>

#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCEnvironment.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/ODBCHandle.h"
#include "XALDAC/ODBCConnection.h"
#include "rtl/StrUtils.h"
#include "support/TestDatabases.h"

namespace brevan {
namespace {

// The message an EODBCError must carry for the given records.
std::string ExpectedBlocks(const EODBCError& error) {
    // Each record becomes its message, CRLF, "SQLSTATE : " and the state, CRLF, the native code
    // and CRLF. Blocks are joined with nothing between them, so two records give six lines.
    std::string text;
    for (const TDiagRec& record : error.DiagRecs())
        text += record.ErrorMsg() + "\r\nSQLSTATE : " + record.SQLState() +
                "\r\nNative error code: " + std::to_string(record.NativeError()) + "\r\n";
    return text;
}

TEST(ODBCError, ReturnCodesWithoutRecordsHaveFixedTexts) {
    struct Case {
        SQLRETURN RetCode;
        const char* Text;
    };
    // Any code outside the known set, positive or negative, falls to "Unknown return code: "
    // followed by the number.
    const Case cases[] = {
        {SQL_STILL_EXECUTING, "Still executing"},
        {SQL_NEED_DATA, "Need data"},
        {SQL_NO_DATA, "No data found"},
        {SQL_INVALID_HANDLE, "Invalid handle"},
        {5, "Unknown return code: 5"},
        {-7, "Unknown return code: -7"},
    };
    // A null handle: these codes never read diagnostic records.
    for (const Case& c : cases) {
        EODBCError error(SQL_HANDLE_ENV, SQL_NULL_HANDLE, c.RetCode);
        EXPECT_EQ(error.Message(), c.Text) << c.RetCode;
        EXPECT_EQ(error.RetCode(), c.RetCode);
        EXPECT_EQ(error.Count(), 0);
        EXPECT_EQ(GetDiagText(SQL_HANDLE_ENV, SQL_NULL_HANDLE, c.RetCode), c.Text) << c.RetCode;
    }
}

TEST(ODBCError, ErrorWithoutRecordsGivesTheFallbackText) {
    RequireODBC();
    // A freshly allocated environment handle holds no records, which forces the fallback text for
    // both codes.
    TODBCHandle environment = TODBCHandle::Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, SQL_HANDLE_ENV);
    for (SQLRETURN rc : {SQL_ERROR, SQL_SUCCESS_WITH_INFO}) {
        EODBCError error(SQL_HANDLE_ENV, environment.Get(), rc);
        std::string expected =
            "ODBC Return Code: " + std::to_string(rc) + "\r\nNo ODBC diagnostic info available";
        EXPECT_EQ(error.Message(), expected);
        EXPECT_EQ(error.Count(), 0);
        EXPECT_EQ(GetDiagText(SQL_HANDLE_ENV, environment.Get(), rc), expected);
    }
}

TEST(ODBCError, RecordsOfAFailedCallInTheExactLayout) {
    test::UseTestODBCConfig();
    TODBCEnvironment environment;
    environment.Open();
    TODBCHandle connection = TODBCHandle::Allocate(SQL_HANDLE_DBC, environment.Handle(), SQL_HANDLE_ENV);
    std::string text = "DRIVER={No Such Driver};Database=x";
    SQLRETURN rc = ODBC().SQLDriverConnect(connection.Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    // The connect has to fail for the test to mean anything; the records it leaves on the
    // connection handle are what the rest reads.
    ASSERT_EQ(rc, SQL_ERROR);
    // The text is read first, and RaiseODBCError reads the same handle afterwards. The equality
    // checked below shows both reads see the same records.
    std::string diagText = GetDiagText(SQL_HANDLE_DBC, connection.Get(), rc);
    try {
        RaiseODBCError(SQL_HANDLE_DBC, connection.Get(), rc);
    } catch (const EODBCError& error) {
        ASSERT_GE(error.Count(), 1);
        EXPECT_EQ(error.RetCode(), SQL_ERROR);
        // unixODBC: "[unixODBC][Driver Manager]Can't open lib '...' : file not found"
        EXPECT_EQ(error.DiagRec(0).SQLState(), "01000");
        EXPECT_NE(error.DiagRec(0).ErrorMsg().find("No Such Driver"), std::string::npos);
        EXPECT_EQ(error.Message(), ExpectedBlocks(error));
        EXPECT_EQ(diagText, error.Message());
        // A driver-manager failure carries no SQL texts or additional info, so all three lists are
        // empty.
        EXPECT_EQ(error.OriginalSQL().Count() + error.ProcessedSQL().Count() + error.AdditionalInfo().Count(), 0);
        // Returning inside the catch ends the test. Reaching the FAIL below means RaiseODBCError
        // returned without throwing.
        return;
    }
    FAIL() << "no EODBCError";
}

// Long messages in accented text come whole (as far as the driver keeps
// them) and end on whole characters, through EODBCError and GetDiagText alike.
TEST(ODBCError, LongMessagesAreReadWhole) {
    TODBCConnection connection;
    connection.LoginPrompt = false;
    connection.SetParams(test::PostgresParams());
    connection.Open();
    // Builds the expected payload the same way the raised expression builds it on the server.
    auto repeat = [](const std::string& text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    struct Case { const char* expression; std::string message; };
    // Each é is two bytes in UTF-8, so 2000 of them plus "x" make 4001 bytes. The check only needs
    // that prefix to appear, with every record ending on a whole character.
    const Case cases[] = {
        {"'início ' || repeat('ação ', 300)", "início " + repeat("ação ", 300)},
        // The driver keeps about 4 KB of a message, cutting where the bytes end.
        {"'x' || repeat('é', 3000)", "x" + repeat("é", 2000)},
    };
    for (const Case& c : cases) {
        TODBCHandle statement = TODBCHandle::Allocate(SQL_HANDLE_STMT, connection.Handle(), SQL_HANDLE_DBC);
        // RAISE EXCEPTION with '%' makes the expression's value the whole message, which
        // PostgreSQL reports under SQLSTATE P0001.
        std::string sql = std::string("DO $$BEGIN RAISE EXCEPTION '%', ") + c.expression + "; END$$";
        SQLRETURN rc = ODBC().SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        ASSERT_EQ(rc, SQL_ERROR);
        EODBCError error(SQL_HANDLE_STMT, statement.Get(), rc);
        ASSERT_GE(error.Count(), 1) << c.expression;
        std::string joined;
        // A long message may arrive split across several records, so the records are concatenated
        // before searching.
        for (const TDiagRec& record : error.DiagRecs()) {
            EXPECT_TRUE(IsValidUtf8(record.ErrorMsg())) << c.expression;
            EXPECT_EQ(record.SQLState(), "P0001");
            joined += record.ErrorMsg();
        }
        EXPECT_NE(joined.find(c.message), std::string::npos) << c.expression;
        EXPECT_EQ(error.Message(), ExpectedBlocks(error));
        EXPECT_EQ(GetDiagText(SQL_HANDLE_STMT, statement.Get(), rc), error.Message());
    }
}

TEST(ODBCError, InvalidHandleWhileReadingTextRaises) {
    RequireODBC();
    try {
        // With a null DBC handle, GetDiagText throws "Invalid handleType" instead of returning
        // text. The EODBCError constructor below gives its no-info fallback for the same input.
        GetDiagText(SQL_HANDLE_DBC, SQL_NULL_HANDLE, SQL_ERROR);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Invalid handleType");
    }
    EODBCError error(SQL_HANDLE_DBC, SQL_NULL_HANDLE, SQL_ERROR);
    EXPECT_EQ(error.Message(), "ODBC Return Code: -1\r\nNo ODBC diagnostic info available");
}

TEST(ODBCApi, MissingLibraryAndMissingEntryPoint) {
    // The default ODBC library is opened by this file name.
    EXPECT_EQ(ODBCLibrary().FileName(), "libodbc.so.2");

    TODBCLibrary missing("libbrevan-no-such-odbc.so.7");
    // Load only returns false for a file it cannot find. Require turns that result into
    // EDatabaseError, naming the file.
    EXPECT_FALSE(missing.Load());
    try {
        missing.Require();
        FAIL() << "no error";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "ODBC library libbrevan-no-such-odbc.so.7 not found in the path");
    }

    // A library that loads but exports none of the entry points.
    TODBCLibrary wrong("libc.so.6");
    // A library that loads but lacks the entry points throws EOSError and leaves the object
    // unloaded, with null function pointers.
    EXPECT_THROW(wrong.Load(), EOSError);
    EXPECT_FALSE(wrong.Loaded());
    EXPECT_EQ(wrong.Api().SQLAllocConnect, nullptr);

    TODBCLibrary real(DefaultODBCLibraryName);
    ASSERT_TRUE(real.Load());
    EXPECT_NE(real.Api().SQLBindParameter, nullptr);
    // Unload clears the function pointers along with the library.
    real.Unload();
    EXPECT_EQ(real.Api().SQLAllocHandle, nullptr);
}

}  // namespace
}  // namespace brevan
