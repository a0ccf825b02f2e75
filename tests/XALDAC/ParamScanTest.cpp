/*
 * Tests TranslateParamMarkers, which rewrites ":NAME" markers in SQL to "?", collects the
 * parameter names in order, and can report where each "?" lands. Each TScanCase gives the source,
 * the expected processed text and the expected names. The parameterized test also checks that a
 * null names vector gives the same text and that every reported position points at a "?". Separate
 * tests cover the PostgreSQL cast mode and positions among quoted or commented "?".
 */
#include <gtest/gtest.h>

#include "XALDAC/ODBCParamScan.h"

namespace brevan {
namespace {

struct TScanCase {
    const char* Sql;
    const char* Processed;
    std::vector<std::string> Names;
};

// Makes gtest print a failing case by its SQL text alone.
void PrintTo(const TScanCase& c, std::ostream* os) { *os << c.Sql; }

class ParamScan : public testing::TestWithParam<TScanCase> {};

TEST_P(ParamScan, ProcessedTextAndNames) {
    const TScanCase& c = GetParam();
    std::vector<std::string> names;
    EXPECT_EQ(TranslateParamMarkers(c.Sql, &names), c.Processed);
    EXPECT_EQ(names, c.Names);
    // Passing nullptr for the names must leave the processed text unchanged.
    EXPECT_EQ(TranslateParamMarkers(c.Sql, nullptr), c.Processed);
    // Where each parameter's "?" is, for the literals written in its place.
    std::vector<size_t> positions;
    TranslateParamMarkers(c.Sql, nullptr, &positions);
    ASSERT_EQ(positions.size(), c.Names.size());
    std::string markers;
    // Read in the processed text, each recorded offset must hold a "?", one per name.
    for (size_t at : positions)
        markers += std::string(c.Processed).substr(at, 1);
    EXPECT_EQ(markers, std::string(c.Names.size(), '?'));
}

// On PostgreSQL "::" is a cast and is sent as it is; a name ends at it.
TEST(ParamScanCasts, DoubleColonIsSentUnchangedWhereItIsACast) {
    std::vector<std::string> names;
    // In TDoubleColon::Cast mode "::" stays "::", even after a name. In the default mode, shown in
    // the table below, "X::Y" becomes "X:Y".
    EXPECT_EQ(TranslateParamMarkers("select count(*)::int, ':a::b' from t where d = :DATAINI::date", &names, nullptr,
                                    TDoubleColon::Cast),
              "select count(*)::int, ':a::b' from t where d = ?::date");
    EXPECT_EQ(names, std::vector<std::string>{"DATAINI"});
}

TEST(ParamScanPositions, OnlyTheMarkersOfParameters) {
    std::vector<size_t> positions;
    EXPECT_EQ(TranslateParamMarkers("select '?', \"?\", ?, :A /* ? */ ?", nullptr, &positions),
              "select '?', \"?\", ?, ? /* ? */ ?");
    // Offsets 17, 20 and 30 are the bare "?", the one that replaced ":A", and the one after the
    // comment. The "?" inside quotes and inside the comment are skipped.
    EXPECT_EQ(positions, (std::vector<size_t>{17, 20, 30}));
}

// A bare "?" is named PARAMn by its index among all parameters, so in ":A AND ?" it is PARAM1.
// Single quotes, double quotes, backticks and both comment styles are skipped. A name ends at
// characters such as "-", "/", ";", "," or whitespace, and may hold non-ASCII letters or, inside
// double quotes, spaces.
INSTANTIATE_TEST_SUITE_P(
    Markers, ParamScan,
    testing::Values(
        TScanCase{"SELECT * FROM T WHERE A = :A AND B = ':B' AND C = :C",
                  "SELECT * FROM T WHERE A = ? AND B = ':B' AND C = ?", {"A", "C"}},
        TScanCase{"A = :A, B = :A", "A = ?, B = ?", {"A", "A"}},
        TScanCase{"select X::Y from t", "select X:Y from t", {}},
        TScanCase{"select '::' || :P", "select '::' || ?", {"P"}},
        TScanCase{":D1-1", "?-1", {"D1"}},
        TScanCase{"x=:A\ty=:B\nz=:C\r(:D)+:E*:F/:G;:H,:I", "x=?\ty=?\nz=?\r(?)+?*?/?;?,?",
                  {"A", "B", "C", "D", "E", "F", "G", "H", "I"}},
        TScanCase{"where x = :\"My Param\" and y = 1", "where x = ? and y = 1", {"My Param"}},
        TScanCase{"/* :X it's */ :Y", "/* :X it's */ ?", {"Y"}},
        TScanCase{"a /*/ :X */ b", "a /*/ ? */ b", {"X"}},  // slash-star-slash is a whole comment
        TScanCase{"a /* :X", "a /* :X", {}},           // unterminated comment runs to the end
        TScanCase{"a /* c */:Y", "a /* c */?", {"Y"}},
        TScanCase{"WHERE X = ?", "WHERE X = ?", {"PARAM0"}},
        TScanCase{":A AND ?", "? AND ?", {"A", "PARAM1"}},
        TScanCase{"? ? ?", "? ? ?", {"PARAM0", "PARAM1", "PARAM2"}},
        TScanCase{"where n = 'what?' and m = ?", "where n = 'what?' and m = ?", {"PARAM0"}},
        TScanCase{"where n = 'O\"Brien' and m = :M", "where n = 'O\"Brien' and m = ?", {"M"}},
        TScanCase{"select `a:b`, \"c:d\" from t where e = :E", "select `a:b`, \"c:d\" from t where e = ?", {"E"}},
        TScanCase{"select 'it''s' , :P", "select 'it''s' , ?", {"P"}},
        TScanCase{"x = :A/*c :B */", "x = ?/*c :B */", {"A"}},  // the "/" ending the name starts a comment
        TScanCase{"-- :X it's\n:Y", "-- :X it's\n?", {"Y"}},
        TScanCase{"a = :A-- :X\r\nand b = :B", "a = ?-- :X\r\nand b = ?", {"A", "B"}},
        TScanCase{"a = 1 - -:A", "a = 1 - -?", {"A"}},
        TScanCase{"'--' || :A", "'--' || ?", {"A"}},
        TScanCase{"where d = :DATAINI::date", "where d = ?:date", {"DATAINI"}},
        TScanCase{"a : b", "a : b", {}},
        TScanCase{"ends with :", "ends with :", {}},
        TScanCase{"x = :NAME", "x = ?", {"NAME"}},
        TScanCase{"x = :Ação and y = :ç", "x = ? and y = ?", {"Ação", "ç"}}));

}  // namespace
}  // namespace brevan
