/* The program's exports written by hand: fetches a BENCH table with
 * SQLBindCol/SQLFetch and writes either
 *   csv: each row as the benchmark script's line
 *        [d0:][d1:][d2:][f3:.3][f4:.4][s5:][s6:][k7:yyyy-mm-dd][k8:yyyy-mm-dd hh:nn:ss][d9:]
 *        does (";" after each value, strings in double quotes, LF line ends), or
 *   xml: the XML data file of one dataset named like the table, its texts
 *        turned from UTF-8 into ISO-8859-1 (the bench texts hold accented
 *        letters but nothing that needs escaping),
 * then checks that the file equals the one the program wrote. Prints
 * "rows seconds".
 *   export_plain csv|xml "CONNECTION STRING" TABLE OUTPUT PROGRAMS_OUTPUT */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "../PlainODBC.h"

/* Every diagnostic is prefixed with this program's name, so its errors can be told apart from
   those of the other bench programs in the script's output. */
static int check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    return plain_check("export_plain", rc, type, handle, what);
}

/* 0 when both files hold the same bytes. */
static int compare_files(const char* a, const char* b) {
    /* A file that fails to open counts as differing, so a missing program output ends the run with
       exit code 3. */
    FILE* fa = fopen(a, "rb");
    FILE* fb = fopen(b, "rb");
    int differ = !fa || !fb;
    /* The two 64 KiB blocks are static, which keeps them off the stack. */
    static char ba[1 << 16], bb[1 << 16];
    while (!differ) {
        /* Both files are read in equal steps. A length difference shows up as unequal counts in
           the step where the shorter file runs out. The loop ends when both reads return nothing. */
        size_t na = fread(ba, 1, sizeof ba, fa), nb = fread(bb, 1, sizeof bb, fb);
        differ = na != nb || memcmp(ba, bb, na) != 0;
        if (na == 0)
            break;
    }
    if (fa) fclose(fa);
    if (fb) fclose(fb);
    return differ;
}

/* UTF-8 text of Latin-1 letters as ISO-8859-1; out has room for in. */
static const char* latin1(const char* in, char* out) {
    char* o = out;
    for (const unsigned char* p = (const unsigned char*)in; *p; ++p) {
        /* Only two-byte sequences led by C2 or C3 are folded, which covers code points 0x80 to
           0xFF. For example, "é" as C3 A9 becomes (0x03 << 6) | 0x29 = 0xE9. Every other byte is
           copied unchanged, so the output is never longer than the input. */
        if ((*p == 0xC2 || *p == 0xC3) && (p[1] & 0xC0) == 0x80) {
            *o++ = (char)(((*p & 0x03) << 6) | (p[1] & 0x3F));
            ++p;
        } else {
            *o++ = (char)*p;
        }
    }
    *o = 0;
    return out;
}

/* The data file's type of a column, from its SQL type. */
static void column_type(SQLSMALLINT type, SQLULEN size, char* text, size_t room) {
    /* Character columns carry their column size, e.g. a VARCHAR(160) gives "STRING=160". Doubles,
       decimals and any type not listed fall to FLOAT. */
    switch (type) {
        case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT:
            snprintf(text, room, "INTEGER");
            break;
        case SQL_TYPE_DATE:
            snprintf(text, room, "DATE");
            break;
        case SQL_TYPE_TIMESTAMP:
            snprintf(text, room, "DATETIME");
            break;
        case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
            snprintf(text, room, "STRING=%lu", (unsigned long)size);
            break;
        default:
            snprintf(text, room, "FLOAT");
    }
}

/* This is the fixed header every data file begins with: tabs for nesting, CRLF line ends, and a
   single Version row. */
static const char* const kFileProperties =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<DATASET>\r\n\t<FILEPROPERTIES>\r\n\t\t<METADATA>\r\n"
    "\t\t\t<PROPERTY>STRING=20</PROPERTY>\r\n\t\t\t<VALUE>STRING=20</VALUE>\r\n\t\t</METADATA>\r\n"
    "\t\t<ROWSET>\r\n\t\t\t<ROW>\r\n\t\t\t\t<PROPERTY>Version</PROPERTY>\r\n\t\t\t\t<VALUE>1.0</VALUE>\r\n"
    "\t\t\t</ROW>\r\n\t\t</ROWSET>\r\n\t</FILEPROPERTIES>\r\n";

/* The ten result columns are described and written as METADATA. Their upper-cased names are left
   in names, so each row reuses them as its element tags. The ten matches the ten columns bound in
   main. */
static void write_xml_head(FILE* out, SQLHSTMT stmt, const char* table, char names[10][64]) {
    fputs(kFileProperties, out);
    fprintf(out, "\t<%s>\r\n\t\t<METADATA>\r\n", table);
    for (SQLUSMALLINT i = 0; i < 10; ++i) {
        SQLSMALLINT length, type, digits, nullable;
        SQLULEN size;
        char text[32];
        SQLDescribeCol(stmt, i + 1, (SQLCHAR*)names[i], 64, &length, &type, &size, &digits, &nullable);
        /* Only ASCII letters are upper-cased, e.g. "price" becomes "PRICE". */
        for (char* c = names[i]; *c; ++c)
            if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
        column_type(type, size, text, sizeof text);
        fprintf(out, "\t\t\t<%s>%s</%s>\r\n", names[i], text, names[i]);
    }
    fputs("\t\t</METADATA>\r\n\t\t<ROWSET>\r\n", out);
}

int main(int argc, char** argv) {
    if (argc != 6 || (strcmp(argv[1], "csv") != 0 && strcmp(argv[1], "xml") != 0)) {
        fprintf(stderr, "usage: export_plain csv|xml CONNECTION TABLE OUTPUT PROGRAMS_OUTPUT\n");
        return 2;
    }
    const int xml = strcmp(argv[1], "xml") == 0;
    /* Shifting argv past the mode gives argv[1] connection, argv[2] table, argv[3] output and
       argv[4] the program's file. */
    ++argv;
    struct timespec start, end;
    /* Timing covers connecting, fetching, writing and disconnecting, but not the comparison. */
    clock_gettime(CLOCK_MONOTONIC, &start);
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT stmt;
    if (plain_connect("export_plain", argv[1], &env, &dbc))
        return 1;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    char sql[256];
    /* Ordering by ID gives a fixed row order, which the byte-for-byte comparison with the
       program's file depends on. */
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
    /* Column 4 is bound as a double, so it can be printed with "%.3f" in CSV and "%.15g" in XML. */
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
    /* The static buffer outlives every write up to fclose. Full buffering cuts the number of write
       calls. */
    static char buffer[1 << 16];
    setvbuf(out, buffer, _IOFBF, sizeof buffer);
    char n[10][64];
    if (xml)
        write_xml_head(out, stmt, argv[2], n);
    char name_latin1[161];
    long long rows = 0;
    SQLRETURN rc;
    while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
        if (check(rc, SQL_HANDLE_STMT, stmt, "fetch"))
            return 1;
        /* XML rows print numbers with %.15g and put "T" between the timestamp's date and time.
           Only name is turned into ISO-8859-1. CSV rows give amount three decimals and price four,
           with ";" after every value. */
        if (xml)
            fprintf(out,
                    "\t\t\t<ROW>\r\n\t\t\t\t<%s>%d</%s>\r\n\t\t\t\t<%s>%d</%s>\r\n\t\t\t\t<%s>%lld</%s>\r\n"
                    "\t\t\t\t<%s>%.15g</%s>\r\n\t\t\t\t<%s>%.15g</%s>\r\n\t\t\t\t<%s>%s</%s>\r\n\t\t\t\t<%s>%s</%s>\r\n"
                    "\t\t\t\t<%s>%04d-%02d-%02d</%s>\r\n\t\t\t\t<%s>%04d-%02d-%02dT%02d:%02d:%02d</%s>\r\n"
                    "\t\t\t\t<%s>%d</%s>\r\n\t\t\t</ROW>\r\n",
                    n[0], (int)id, n[0], n[1], (int)i2, n[1], n[2], (long long)big, n[2], n[3], amount, n[3], n[4],
                    price, n[4], n[5], latin1(name, name_latin1), n[5], n[6], code, n[6], n[7], d.year, d.month, d.day, n[7], n[8], ts.year,
                    ts.month, ts.day, ts.hour, ts.minute, ts.second, n[8], n[9], (int)flag, n[9]);
        else
            fprintf(out, "%d;%d;%lld;%.3f;%.4f;\"%s\";\"%s\";%04d-%02d-%02d;%04d-%02d-%02d %02d:%02d:%02d;%d;\n", (int)id,
                    (int)i2, (long long)big, amount, price, name, code, d.year, d.month, d.day, ts.year, ts.month,
                    ts.day, ts.hour, ts.minute, ts.second, (int)flag);
        ++rows;
    }
    /* The closing tags reuse the table name as the dataset element, as write_xml_head opened it. */
    if (xml)
        fprintf(out, "\t\t</ROWSET>\r\n\t</%s>\r\n</DATASET>\r\n", argv[2]);
    fclose(out);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    plain_disconnect(env, dbc);
    clock_gettime(CLOCK_MONOTONIC, &end);
    /* The file is closed before this point, so every buffered byte is on disk. A mismatch returns
       3 and prints no timing line. */
    if (compare_files(argv[3], argv[4]) != 0) {
        fprintf(stderr, "export_plain: %s differs from %s\n", argv[3], argv[4]);
        return 3;
    }
    printf("%lld %.3f\n", rows, (end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9);
    return 0;
}
