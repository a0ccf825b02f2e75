/*
 * Checks the regex replacement behind the SQL dialect rules and the TSQLTransformations register.
 * It covers case-insensitive matching with $n and ${n} group references, rules applied only for
 * their own driver kind and only once enabled, repeated passes and registration order, and a bad
 * pattern raising ESQLTransformationError only when its driver's rules are applied.
 */
#include <gtest/gtest.h>

#include "XALDAC/SQLTransformation.h"

namespace brevan {
namespace {

// Each test gets its own rule array; the process-wide one is left alone.
struct TReplaceCase {
    const char* Pattern;
    const char* Replacement;
    const char* Text;
    const char* Expected;
};

// Names each parameterised case in gtest output by its pattern and input.
void PrintTo(const TReplaceCase& c, std::ostream* os) { *os << c.Pattern << " on " << c.Text; }

class DialectReplace : public testing::TestWithParam<TReplaceCase> {};

TEST_P(DialectReplace, CaseInsensitiveWithGroups) {
    const TReplaceCase& c = GetParam();
    EXPECT_EQ(RegexReplaceAll(c.Text, c.Pattern, c.Replacement), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DialectReplace,
    testing::Values(
        TReplaceCase{"(select)\\s*(first)", "$1 top", "SELECT  FIRST 10 * from t", "SELECT top 10 * from t"},
        TReplaceCase{"((\\|){2})", "+", "a || b || c", "a + b + c"},
        TReplaceCase{"(from)\\s*(rdb\\$database)", "", "select 1 from RDB$DATABASE", "select 1 "},
        TReplaceCase{"(?s)(?i)(cross\\s*join)\\s*(.*\\))", "left join $2 on 1=1",
                     "a CROSS JOIN f(1,\n2) x", "a left join f(1,\n2) on 1=1 x"},
        TReplaceCase{"(x)", "${1}y$9", "X", "Xy"},  // unknown groups are empty
        TReplaceCase{"ã", "a", "SÃO são", "SaO sao"}));

TEST(DialectRules, AppliedOnlyForTheirDriverKindAndWhenEnabled) {
    TSQLTransformations rules;
    rules.Register(drvtMsSqlServer, "(select)\\s*(first)", "$1 top");
    const char* sql = "select first 5 * from t";
    EXPECT_EQ(rules.Apply(sql, drvtMsSqlServer), sql);  // switch off
    rules.SetEnabled(true);
    EXPECT_EQ(rules.Apply(sql, drvtMsSqlServer), "select top 5 * from t");
    EXPECT_EQ(rules.Apply(sql, drvtPostgreSQL), sql);
}

TEST(DialectRules, CountPassesAndOrder) {
    TSQLTransformations rules;
    rules.SetEnabled(true);
    // Each pass replaces every match once: "aaaa" -> "aa" -> "a".
    rules.Register(drvtSQLLite, "aa", "a", 2);
    rules.Register(drvtSQLLite, "a$", "b");
    // Rules run in the order they were registered. Two passes of the first rule turn "aaaa" into
    // "a", then "a$" turns that into "b".
    EXPECT_EQ(rules.Apply("aaaa", drvtSQLLite), "b");
    rules.Register(drvtSQLLite, "aa", "a", 1);  // same Source: replaced, not added
    ASSERT_EQ(rules.Items().size(), 2u);
    EXPECT_EQ(rules.Items()[0].count, 1);
    // With one pass, "aaaa" becomes "aa", and "a$" replaces only the last character, which gives
    // "ab".
    EXPECT_EQ(rules.Apply("aaaa", drvtSQLLite), "ab");
}

TEST(DialectRules, BadPatternIsReported) {
    TSQLTransformations rules;
    rules.SetEnabled(true);
    rules.Register(drvtSQLLite, "(unclosed", "x");
    EXPECT_THROW(rules.Apply("text", drvtSQLLite), ESQLTransformationError);
    // The broken rule is registered for SQLite only, so applying the PostgreSQL rules returns the
    // text unchanged and raises no error.
    EXPECT_EQ(rules.Apply("text", drvtPostgreSQL), "text");
}

}  // namespace
}  // namespace brevan
