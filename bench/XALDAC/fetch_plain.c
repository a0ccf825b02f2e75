/* Fetches every row of a table with SQLBindCol/SQLFetch straight over the
 * driver manager, the way a hand-written C program would, and prints
 * "rows checksum seconds". Columns are bound with the C types the data-access
 * layer uses for them. With "prepare" the text is prepared and executed as
 * the layer does; otherwise it runs with SQLExecDirect.
 *   fetch_plain "CONNECTION STRING" TABLE [prepare] */
#include <sql.h>
#include <sqlext.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static int check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(rc))
        return 0;
    SQLCHAR state[6], text[512];
    SQLINTEGER native;
    SQLSMALLINT length;
    fprintf(stderr, "fetch_plain: %s failed\n", what);
    if (SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length) == SQL_SUCCESS)
        fprintf(stderr, "  %s %s\n", state, text);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: fetch_plain CONNECTION TABLE [prepare]\n");
        return 2;
    }
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (check(SQLDriverConnect(dbc, NULL, (SQLCHAR*)argv[1], SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc, "connect"))
        return 1;
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    char sql[256];
    snprintf(sql, sizeof sql, "select * from %s", argv[2]);
    if (argc == 4) {
        if (check(SQLPrepare(stmt, (SQLCHAR*)sql, SQL_NTS), SQL_HANDLE_STMT, stmt, "prepare") ||
            check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "execute"))
            return 1;
    } else if (check(SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS), SQL_HANDLE_STMT, stmt, "execute")) {
        return 1;
    }

    SQLINTEGER id, i2;
    SQLBIGINT big;
    char amount[34], name[161], code[41];
    double price;
    SQL_DATE_STRUCT d;
    SQL_TIMESTAMP_STRUCT ts;
    SQLSMALLINT flag;
    SQLLEN ind[10];
    SQLBindCol(stmt, 1, SQL_C_SLONG, &id, 4, &ind[0]);
    SQLBindCol(stmt, 2, SQL_C_SLONG, &i2, 4, &ind[1]);
    SQLBindCol(stmt, 3, SQL_C_SBIGINT, &big, 8, &ind[2]);
    SQLBindCol(stmt, 4, SQL_C_CHAR, amount, sizeof amount, &ind[3]);
    SQLBindCol(stmt, 5, SQL_C_DOUBLE, &price, 8, &ind[4]);
    SQLBindCol(stmt, 6, SQL_C_CHAR, name, sizeof name, &ind[5]);
    SQLBindCol(stmt, 7, SQL_C_CHAR, code, sizeof code, &ind[6]);
    SQLBindCol(stmt, 8, SQL_C_TYPE_DATE, &d, sizeof d, &ind[7]);
    SQLBindCol(stmt, 9, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind[8]);
    SQLBindCol(stmt, 10, SQL_C_SSHORT, &flag, 2, &ind[9]);

    long long rows = 0;
    double checksum = 0;
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
        if (check(rc, SQL_HANDLE_STMT, stmt, "fetch"))
            return 1;
        checksum += id + price + (double)strlen(name);
        ++rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    clock_gettime(CLOCK_MONOTONIC, &end);
    double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    printf("%lld %.3f %.3f\n", rows, checksum, seconds);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return 0;
}
