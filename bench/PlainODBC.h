/* What the plain C benchmark programs share: the diagnostic of a failed call
 * and the connection from one "key=value;key=value" argument, straight over
 * the driver manager. */
#ifndef BENCH_PLAIN_ODBC_H
#define BENCH_PLAIN_ODBC_H

#include <sql.h>
#include <sqlext.h>
#include <stdio.h>

/* 0 when rc succeeded; otherwise prints "<program>: <what> failed" and the
 * first diagnostic record, and returns 1. */
static int plain_check(const char* program, SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(rc))
        return 0;
    SQLCHAR state[6], text[512];
    SQLINTEGER native;
    SQLSMALLINT length;
    fprintf(stderr, "%s: %s failed\n", program, what);
    if (SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length) == SQL_SUCCESS)
        fprintf(stderr, "  %s %s\n", state, text);
    return 1;
}

/* 0 when connected; plain_disconnect frees both handles. */
static int plain_connect(const char* program, const char* connection, SQLHENV* env, SQLHDBC* dbc) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, env);
    SQLSetEnvAttr(*env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, *env, dbc);
    return plain_check(program, SQLDriverConnect(*dbc, NULL, (SQLCHAR*)connection, SQL_NTS, NULL, 0, NULL,
                                                 SQL_DRIVER_NOPROMPT),
                       SQL_HANDLE_DBC, *dbc, "connect");
}

static void plain_disconnect(SQLHENV env, SQLHDBC dbc) {
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
}

#endif
