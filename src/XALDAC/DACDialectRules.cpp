/*
 * Defines, per product, regex rewrite rules that turn the scripts' Firebird-style SQL into that
 * product's dialect; replacements use $n for captured groups. RegisterDialectRules adds one
 * database's rules to a TSQLTransformations registry under its driver type. Rows from the
 * SYS_SQLTRANSFORMATION table are registered before the product's built-in list, and each built-in
 * rule carries its own Count.
 */
#include "XALDAC/DACDialectRules.h"

namespace brevan {

namespace {

// These products accept a select without FROM: the one-row table of the
// scripts is dropped rather than replaced by a table of several rows.
const TDialectRule NoOneRowTable = {R"(\s+from\s+rdb\$database\b)", ""};

}  // namespace

// Turns the Firebird dialect of the scripts into SQL Server's.
const std::vector<TDialectRule> MsSqlServerRules = {
    {R"(([^{dbo.}])(nvl_float\(|round\(|trunc\(|nmod\(|nmax\(|list\())", "$1dbo.$2", 3},
    {R"(([^{dbo.}])(trim)\s*\(\s*([\d\w\. \,]*)\s*\))", "$1rtrim($3)"},
    {R"(([^{dbo.}])(gen_id)\s*\(\s*([\d\w\. \,]*)\s*,0\))", "$1dbo.$2('$3')"},
    {R"(((\|){2}))", "+"},
    {R"((from)\s*(rdb\$database))", ""},
    {R"((select)\s*(first))", "$1 top"},
    {R"((extract)\s*\(\s*([^ ]*)\s*(from)\s*([^ \,]*)\s*\))", "datepart($2, $4)"},
    {R"((substring)\s*\(\s*([\d\w\.\ \+\|\'\()\,]*)\s*(from)\s*([^ ]*)\s*(for)\s*([^ ]*)\s*\))",
     "substring($2, $4, $6)"},
    {R"(([\s*])(date|time)([\s*,\)]))", "$1datetime$3"},
    {R"((left)\s*(join)\s*(getwarehousecost|get_best_product_suplier|get_stock|table_name)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))",
     " OUTER APPLY $3($4) $5"},
    {R"((left)\s*(join)\s*(get_product_price|get_store_numparam|getavgprice|getproductstock|product_stock|lot_product_stock|get_lot_list)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))",
     " OUTER APPLY $3($4) $5"},
    {R"((left)\s*(join)\s*(getwarehousecost|get_best_product_suplier|get_stock|table_name|get_family_childs)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))",
     " CROSS APPLY $3($4) $5"},
    {R"((left)\s*(join)\s*(get_store_numparam|getavgprice|getproductstock|product_stock|lot_product_stock)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))",
     " CROSS APPLY $3($4) $5"},
    {R"((left)\s*(join)\s*(get_lot_list|get_sale_price|get_productset_stock|get_cc_balance|get_purchase_price)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))",
     " CROSS APPLY $3($4) $5"},
    {R"((left)\s*(join)\s*(priv_get_product_markup|priv_get_product_group|priv_commissionrule_order)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))",
     " CROSS APPLY $3($4) $5"},
    {R"((left)\s*(join)\s*(get_base_entitytype_id|get_base_region_id|get_exchange_rate|get_sale_price|priv_getperiod|priv_get_product_group)\s*\(\s*([,\d\w\.\-\+ ():']*)\s*\)\s*([\d\w\.]*)\s*(on\s*[\d\w\.]*)\s*=\s*([\d\w\.]*))",
     " CROSS APPLY $3($4) $5"},
    {R"('now'|CURRENT_DATE)", "CAST(FLOOR(CAST(GETDATE() AS DECIMAL(12, 5))) AS DATETIME)"},
    {R"((execute\s*procedure)\s*([\d\w]*)\s*\(\s*([\d\w\,\: ]*)\s*\))", "exec $2 $3"},
    {R"((execute\s*procedure))", "exec"},
    {R"((with\s*recursive))", "with"},
    {R"((?s)(?i)(cross\s*join)\s*(.*\)))", "cross apply $2"},
    {R"((CURRENT_TRANSACTION))", "(select transaction_id from sys.dm_tran_current_transaction)"},
};

const std::vector<TDialectRule> FirebirdRules = {
    {R"((?s)(?i)(cross\s*join)\s*(.*\)))", "left join $2 on 1=1"},
};

// Here the only rewrite is dropping the one-row table.
const std::vector<TDialectRule> PostgreSQLRules = {NoOneRowTable};

const std::vector<TDialectRule> SQLiteRules = {
    NoOneRowTable,
    // cast(X as date) with X possibly holding balanced parentheses.
    {R"(\bcast\s*\(((?:[^()]|\((?:[^()]|\([^()]*\))*\))*?)\s+as\s+date\s*\))", "date($1)"},
};

const std::vector<TDialectRule> MySqlRules = {
    NoOneRowTable,
    // A cast to varchar(n) is written as char(n) there.
    {R"((\bas\s+)varchar(\s*\(\s*\d+\s*\)\s*\)))", "$1char$2"},
};

void RegisterDialectRules(TSQLTransformations& rules, TODBCDrvType driver, const std::vector<TDialectRule>* builtIn,
                          const std::vector<TDialectRule>& tableRows) {
    // Table rows always register with count 1, whatever their own Count holds; a null builtIn
    // means only table rows are added.
    for (const TDialectRule& row : tableRows)
        rules.Register(driver, row.Source, row.Dest, 1);
    if (builtIn)
        for (const TDialectRule& rule : *builtIn)
            rules.Register(driver, rule.Source, rule.Dest, rule.Count);
}

}  // namespace brevan
