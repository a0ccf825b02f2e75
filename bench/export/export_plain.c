/* The delimited export written by hand: fetches a BENCH table with
 * SQLBindCol/SQLFetch and writes each row as the benchmark script's line
 *   [d0:][d1:][d2:][f3:.3][f4:.4][s5:][s6:][k7:yyyy-mm-dd][k8:yyyy-mm-dd hh:nn:ss][d9:]
 * does (";" after each value, strings in double quotes, LF line ends), then
 * checks that the file equals the one the program wrote. Prints "rows seconds".
 *   export_plain "CONNECTION STRING" TABLE OUTPUT PROGRAMS_OUTPUT */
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
    fprintf(stderr, "export_plain: %s failed\n", what);
    if (SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length) == SQL_SUCCESS)
        fprintf(stderr, "  %s %s\n", state, text);
    return 1;
}

/* 0 when both files hold the same bytes. */
static int compare_files(const char* a, const char* b) {
    FILE* fa = fopen(a, "rb");
    FILE* fb = fopen(b, "rb");
    int differ = !fa || !fb;
    static char ba[1 << 16], bb[1 << 16];
    while (!differ) {
        size_t na = fread(ba, 1, sizeof ba, fa), nb = fread(bb, 1, sizeof bb, fb);
        differ = na != nb || memcmp(ba, bb, na) != 0;
        if (na == 0)
            break;
    }
    if (fa) fclose(fa);
    if (fb) fclose(fb);
    return differ;
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: export_plain CONNECTION TABLE OUTPUT PROGRAMS_OUTPUT\n");
        return 2;
    }
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    if (check(SQLDriverConnect(dbc, NULL, (SQLCHAR*)argv[1], SQL_NTS, NULL, 0, NULL, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc, "connect"))
        return 1;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    char sql[256];
    snprintf(sql, sizeof sql, "select * from %s order by ID", argv[2]);
    if (check(SQLExecDirect(stmt, (SQLCHAR*)sql, SQL_NTS), SQL_HANDLE_STMT, stmt, "execute"))
        return 1;

    SQLINTEGER id, i2;
    SQLBIGINT big;
    double amount, price;
    char name[161], code[41];
    SQL_DATE_STRUCT d;
    SQL_TIMESTAMP_STRUCT ts;
    SQLSMALLINT flag;
    SQLLEN ind[10];
    SQLBindCol(stmt, 1, SQL_C_SLONG, &id, 4, &ind[0]);
    SQLBindCol(stmt, 2, SQL_C_SLONG, &i2, 4, &ind[1]);
    SQLBindCol(stmt, 3, SQL_C_SBIGINT, &big, 8, &ind[2]);
    SQLBindCol(stmt, 4, SQL_C_DOUBLE, &amount, 8, &ind[3]);
    SQLBindCol(stmt, 5, SQL_C_DOUBLE, &price, 8, &ind[4]);
    SQLBindCol(stmt, 6, SQL_C_CHAR, name, sizeof name, &ind[5]);
    SQLBindCol(stmt, 7, SQL_C_CHAR, code, sizeof code, &ind[6]);
    SQLBindCol(stmt, 8, SQL_C_TYPE_DATE, &d, sizeof d, &ind[7]);
    SQLBindCol(stmt, 9, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind[8]);
    SQLBindCol(stmt, 10, SQL_C_SSHORT, &flag, 2, &ind[9]);

    FILE* out = fopen(argv[3], "wb");
    if (!out) {
        perror(argv[3]);
        return 1;
    }
    static char buffer[1 << 16];
    setvbuf(out, buffer, _IOFBF, sizeof buffer);
    long long rows = 0;
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
        if (check(rc, SQL_HANDLE_STMT, stmt, "fetch"))
            return 1;
        fprintf(out, "%d;%d;%lld;%.3f;%.4f;\"%s\";\"%s\";%04d-%02d-%02d;%04d-%02d-%02d %02d:%02d:%02d;%d;\n", (int)id,
                (int)i2, (long long)big, amount, price, name, code, d.year, d.month, d.day, ts.year, ts.month, ts.day,
                ts.hour, ts.minute, ts.second, (int)flag);
        ++rows;
    }
    fclose(out);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    clock_gettime(CLOCK_MONOTONIC, &end);
    if (compare_files(argv[3], argv[4]) != 0) {
        fprintf(stderr, "export_plain: %s differs from %s\n", argv[3], argv[4]);
        return 3;
    }
    printf("%lld %.3f\n", rows, (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9);
    return 0;
}
