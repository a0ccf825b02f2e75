// Section names a script's reader would skip.
#include "etl/ScriptSections.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

TEST(ScriptSections, OnlyNamesTheReaderWouldSkipAreReported) {
    struct Case {
        const char* Script;
        std::vector<std::string> Unknown;
    };
    const Case cases[] = {
        // SQL comparisons, a writer key, a dataset's template, lower case.
        {"<config><OUTPUTYPE>csv</OUTPUTYPE><SEPARATE_BY_SQL>select a from t where a<>1 and b <c> 2</SEPARATE_BY_SQL>"
         "<vendas>[d0:]</vendas></config>\n<DATASET><NAME>Vendas</NAME><SQL>select x<y from t</SQL></DATASET>",
         {}},
        {"<DATASET><NAME>A</NAME><SQL>select 1</SQL></DATASET>\n<FOO>x</FOO>\n<BAR>",
         {"unknown section <FOO> in the script at line 2; it is skipped",
          "unknown section <BAR> in the script at line 3; it is skipped"}},
        {"<CONFIG><B>[d0:]</B></CONFIG><DATASET><NAME>A</NAME><SQL>select 1</SQL></DATASET>",
         {"unknown section <B> in CONFIG (neither a key nor a dataset's name) at line 1; it is skipped"}},
        // A block or a macro may make datasets whose names are not known here.
        {"<CONFIG><B>[d0:]</B></CONFIG><DEFINE><NAME>M</NAME>x</DEFINE><DATASET><NAME>A</NAME><SQL>1</SQL></DATASET>",
         {}},
        {"<DATASET><SCRIPT>WriteLn('<SQL>select 1</SQL>')</SCRIPT><DATASOURCE>M</DATASOURCE><NAM>A</NAM></DATASET>",
         {"unknown section <NAM> in a DATASET at line 1; it is skipped"}},
    };
    for (const Case& c : cases) EXPECT_EQ(UnknownSectionNames(c.Script), c.Unknown) << c.Script;
}

TEST(ScriptSections, DataSetNamesInUpperCaseAndInOrder) {
    EXPECT_EQ(DataSetNames("<DATASET><NAME> b </NAME></DATASET><DATASET><SQL>x</SQL></DATASET><DATASET><NAME>A</NAME>"
                           "</DATASET>"),
              (std::vector<std::string>{"B", "A"}));
}

}  // namespace
}  // namespace brevan
