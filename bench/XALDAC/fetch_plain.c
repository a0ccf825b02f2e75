/* Fetches every row of a table with SQLBindCol/SQLFetch straight over the
 * driver manager, the way a hand-written C program would, and prints
 * "rows checksum seconds". Columns are bound with the C types the data-access
 * layer uses for them. With "prepare" the text is prepared and executed as
 * the layer does; otherwise it runs with SQLExecDirect.
 *   fetch_plain "CONNECTION STRING" TABLE [prepare] */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "../PlainODBC.h"

static int check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    return plain_check("fetch_plain", rc, type, handle, what);
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: fetch_plain CONNECTION TABLE [prepare]\n");
        return 2;
    }
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    if (plain_connect("fetch_plain", argv[1], &env, &dbc))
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
    plain_disconnect(env, dbc);
    return 0;
}
