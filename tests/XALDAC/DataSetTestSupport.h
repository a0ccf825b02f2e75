// Datasets against the two test databases: a query on the test connection
// and the name of each target for parameterised tests.
#pragma once

#include <memory>
#include <string>

#include "StatementTestSupport.h"
#include "XALDAC/ODBCQuery.h"

namespace brevan::test {

inline std::unique_ptr<TODBCQuery> MakeQuery(TStatementDatabase& database, const std::string& sql,
                                             bool uniDirectional = false) {
    auto query = std::make_unique<TODBCQuery>();
    query->SetConnection(&database.Connection());
    query->SetUniDirectional(uniDirectional);
    query->SetSQLText(sql);
    return query;
}

// A select of the numbers 1..count in column ID, without a table.
inline std::string NumbersSQL(TODBCDrvType driver, int count) {
    const std::string n = std::to_string(count);
    if (driver == drvtPostgreSQL)
        return "select i as \"ID\", 'row ' || i as \"NAME\" from generate_series(1, " + n + ") i";
    return "with recursive n(i) as (select 1 union all select i + 1 from n where i < " + n +
           ") select i as ID, 'row ' || i as NAME from n";
}

inline std::string TargetName(const testing::TestParamInfo<TStatementTarget>& info) { return info.param.Name; }

}  // namespace brevan::test
