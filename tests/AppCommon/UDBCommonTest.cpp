/*
 * Checks how BuildSQLParts splits a table description into the SQL fragments for select, blob,
 * update, insert and where clauses, and how the selected-field list, the table prefix and the
 * alias shape them. It also checks that the database-bound helpers raise an assertion when no app
 * database is set. Finally it runs GetSelectFields, GetSQLParts and NewAppTransaction against a
 * real table for each test product.
 */
#include "AppCommon/UDBCommon.h"

#include "ErrorMessage.h"
#include "rtl/StrUtils.h"
#include "support/DACTestDatabase.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

// Builds a column description; by default a string column that is not auto-increment.
TFieldInfo Column(const std::string& name, TFieldType type = ftString, bool autoInc = false) {
    TFieldInfo info;
    info.FieldName = name;
    info.DataType = type;
    info.AutoInc = autoInc;
    return info;
}

TEST(SQLParts, FromAColumnSupplier) {
    TTableDescription store{{Column("ID", ftInteger, true), Column("LOGO", ftBlob), Column("CODE"), Column("NAME")},
                            {"ID", "CODE"}};
    // With alias "S", selects and where clauses use "S." while Update still uses the table name.
    // The auto-increment ID is left out of Update and the insert lists, and the blob LOGO goes to
    // BlobsFields.
    TSQLParts p = BuildSQLParts("STORE", true, "S", store);
    EXPECT_EQ(p.SelectFields, " S.ID, S.CODE, S.NAME");
    EXPECT_EQ(p.BlobsFields, ", S.LOGO");
    EXPECT_EQ(p.Update, "STORE.LOGO = :LOGO, STORE.CODE = :CODE, STORE.NAME = :NAME");
    EXPECT_EQ(p.InsertFields, "LOGO, CODE, NAME");
    EXPECT_EQ(p.InsertParams, ":LOGO, :CODE, :NAME");
    EXPECT_EQ(p.Where, "S.ID = :ID AND S.LOGO = :LOGO AND S.CODE = :CODE AND S.NAME = :NAME");
    EXPECT_EQ(p.OldWhere, "S.ID = :OLD_ID AND S.LOGO = :OLD_LOGO AND S.CODE = :OLD_CODE AND S.NAME = :OLD_NAME");
    EXPECT_EQ(p.PKWhere, "S.ID = :ID AND S.CODE = :CODE");
    EXPECT_EQ(p.OldPKWhere, "S.ID = :OLD_ID AND S.CODE = :OLD_CODE");

    // Each case is checked on the concatenated select text, so blob placement is covered without
    // pinning the separator to either part.
    struct Case {
        const char* Name;
        bool Qualify;
        const char* Alias;
        const char* Fields;  // comma text; null: every column
        const char* Select;
        const char* PKWhere;
        const char* Update;
    };
    const Case cases[] = {
        {"unqualified", false, "", nullptr, " ID, CODE, NAME, LOGO", "ID = :ID AND CODE = :CODE",
         "LOGO = :LOGO, CODE = :CODE, NAME = :NAME"},
        {"table prefix", true, "", nullptr, " STORE.ID, STORE.CODE, STORE.NAME, STORE.LOGO",
         "STORE.ID = :ID AND STORE.CODE = :CODE", "STORE.LOGO = :LOGO, STORE.CODE = :CODE, STORE.NAME = :NAME"},
        {"only CODE", false, "", "code", " CODE", "CODE = :CODE", "CODE = :CODE"},
        {"only the blob", false, "", "LOGO", " LOGO", "", "LOGO = :LOGO"},
    };
    for (const Case& c : cases) {
        TStringList fields;
        if (c.Fields)
            fields.SetCommaText(c.Fields);
        // A null field list selects every column. The "code" case shows that names are matched
        // regardless of case.
        TSQLParts parts = BuildSQLParts("STORE", c.Qualify, c.Alias, store, c.Fields ? &fields : nullptr);
        EXPECT_EQ(parts.SelectFields + parts.BlobsFields, c.Select) << c.Name;
        EXPECT_EQ(parts.PKWhere, c.PKWhere) << c.Name;
        EXPECT_EQ(parts.Update, c.Update) << c.Name;
    }
    // A table with no key columns gives an empty old-key where clause.
    TTableDescription noKey{{Column("A")}, {}};
    EXPECT_EQ(BuildSQLParts("T", false, "", noKey).OldPKWhere, "");
}

TEST(SQLParts, WithoutAppDatabaseAnAssertion) {
    SetAppDatabase(nullptr);
    // The assertion messages are compared as whole texts, including their source location suffix.
    EXPECT_EQ(test::MessageOf([] { GetSelectFields("STORE"); }), " AppDatabase = nil  (UDBCommon, line 810)");
    EXPECT_EQ(test::MessageOf([] { NewAppTransaction("nowait"); }), " AppDatabase = nil  (UDBCommon, line 590)");
}

class SQLPartsOnDatabase : public ::testing::TestWithParam<const char*> {};

TEST_P(SQLPartsOnDatabase, SelectFieldsOfATable) {
    test::TDACTestDatabase db(GetParam());
    db.Execute({"CREATE TABLE STORE (NOTE TEXT, CODE VARCHAR(10) PRIMARY KEY, NAME VARCHAR(40))"});
    SetAppDatabase(&db.Database);
    // Upper-cased because products may report names in other cases; the expected order differs
    // from the declaration order.
    EXPECT_EQ(UpperCase(GetSelectFields("STORE")), " STORE.CODE, STORE.NAME, STORE.NOTE");
    TSQLParts parts;
    GetSQLParts("STORE", false, "", parts);
    EXPECT_EQ(UpperCase(parts.PKWhere), "CODE = :CODE");
    auto transaction = NewAppTransaction("read_committed,rec_version,nowait");
    EXPECT_EQ(transaction->DefaultDatabase(), &db.Database);
    transaction.reset();
    // Cleared so later tests never reach the database that db destroys at scope end.
    SetAppDatabase(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Products, SQLPartsOnDatabase, ::testing::ValuesIn(test::TestProducts));

}  // namespace
}  // namespace brevan
