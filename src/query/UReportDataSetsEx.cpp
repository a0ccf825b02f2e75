/*
 * Builds and runs a report's datasets from tagged text. CreateDataSets expands macros, runs SCRIPT
 * and CODE blocks, turns each TEMPTABLE section into a generated TMP_n table and each DATASET
 * section into a query. OpenQueries then rewrites the old table names, copies the application
 * parameters and opens the queries. FQueries owns the queries, while FQueryByName, FSources and
 * FSourceByAddress index them by upper-cased name and by source address for master/detail links.
 * ClearDataSets runs the ONDESTROYREPORT statements once, closes the datasets and drops the tables
 * the run made. BuildPlan turns the datasets into an export plan.
 */
#include "query/UReportDataSetsEx.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACGenerator.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "app/RunLog.h"
#include "query/Identifiers.h"
#include "query/Macros.h"
#include "query/Script.h"
#include "query/Sections.h"
#include "query/TemporaryTables.h"
#include "query/Translation.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// This is a monotonic clock in milliseconds; combined with Counter it names unnamed queries.
std::int64_t TickCount() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Calls take(section) for each section of that name in text, first to last
// (a section's inner ones are part of it), and leaves in text what is
// outside them. The text is indexed once, so this costs what it is long.
template <typename F>
void CutEverySection(std::string& text, std::string_view name, F&& take) {
    // The index holds a view of text, so text is replaced only after the walk ends.
    const TSectionIndex index(text);
    std::string rest;
    size_t from = 1;
    while (index.Exists(name, from)) {
        const TSectionPos found = index.Find(name, from);
        // Example: text "a<X>1</X>b" with from 1 finds LeftPos 2 and Count 8. That appends "a" and
        // moves from to 10, and the tail appended after the loop leaves "ab".
        rest.append(text, from - 1, found.LeftPos - from);
        from = found.LeftPos + found.Count;
        take(found);
    }
    // With no section the text is left as it is, uncopied.
    if (from == 1)
        return;
    rest.append(text, from - 1, std::string::npos);
    text = std::move(rest);
}

// The SQL sections of a section's text joined, each after a CR.
std::string JoinSQLSections(std::string& inner) {
    std::string sql;
    // Each section is appended with its tags after a CR.
    CutEverySection(inner, "SQL", [&sql](const TSectionPos& found) { sql.append("\r").append(found.Section); });
    return sql;
}

// A dataset's text of one <SQL> section (or none) that fills no table.
bool OneStatementMakingNoTable(std::string text) {
    if (!SectionExists(text, "SQL"))
        return true;
    const TSectionPos first = FindSection(text, "SQL", 1);
    text.erase(first.LeftPos - 1, first.Count);
    return !SectionExists(text, "SQL") && !SectionExists(GetSectionText(first.Section, "SQL"), "NAME");
}

}  // namespace

TReportDataModuleEx::TReportDataModuleEx() = default;

// Errors from ClearDataSets are logged so that FreeComponents still runs and the destructor does
// not throw from them.
TReportDataModuleEx::~TReportDataModuleEx() {
    try {
        ClearDataSets();
    } catch (const std::exception& error) {
        WriteLog("Clearing the datasets: " + std::string(error.what()));
    } catch (...) {
        WriteLog("Clearing the datasets: unknown error");
    }
    FreeComponents();
}

// Only bytes std::isalnum accepts are kept; for example, "Sales-Q1" becomes "SalesQ1".
void TReportDataModuleEx::SetName(std::string_view name) {
    FName.clear();
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            FName += c;
}

// The transaction starts when a statement first needs it (a write, a
// temporary table, a script block's statement), not before.
void TReportDataModuleEx::SetTransaction(TDACTransaction* transaction) {
    FTransaction = transaction;
}

// The old datasets are cleared first, which runs their clean-up statements and drops their tables,
// before the new text replaces theirs.
void TReportDataModuleEx::SetDataSets(std::string text) {
    ClearDataSets();
    FDataSets = CrLfLines(std::move(text));
}

void TReportDataModuleEx::SetAppParams(const TODBCParams& params) {
    FAppParams.Clear();
    for (int i = 0; i < params.Count(); ++i)
        FAppParams.Add().Assign(params[i]);
}

// This always returns true; failures leave as exceptions.
bool TReportDataModuleEx::Execute() {
    ClearDataSets();
    FExecutionResult.Clear();
    CreateDataSets();
    OpenQueries();
    return true;
}

// ---------------------------------------------------------------- building

void TReportDataModuleEx::CreateDataSets() {
    // Queries of an earlier run go: only this text's queries are opened.
    FreeComponents();
    const std::string& text = DataSetsText();
    if (IsBlank(text))
        return;
    ProcessedSQL = text;
    // Closing tags written as "<\" become "</" before any section is read. Both are two bytes, so
    // positions do not move.
    ReplaceSameLength(ProcessedSQL, "<\\", "</");
    // The description and translate list are read before the DATASET check, so a text without
    // datasets still sets them.
    FReportDescription = GetSectionText(ProcessedSQL, "DESCRIPTION");
    FTranslateFields = LowerCase(GetSectionText(ProcessedSQL, "TRANSLATE"));
    if (!SectionExists(ProcessedSQL, "DATASET"))
        return;
    // Each step works on the previous step's output, so sections printed by scripts are seen by
    // CreateTempTables and CreateDataSetQueries.
    ExpandMacros(ProcessedSQL);
    ProcessedSQL = ProcessScripts(std::move(ProcessedSQL));
    CreateTempTables();
    CreateDataSetQueries();
}

void TReportDataModuleEx::CreateTempTables() {
    // CutSection removes each section it handles, so the loop takes the first remaining one until
    // none is left.
    while (SectionExists(ProcessedSQL, "TEMPTABLE")) {
        std::string body = CutSection(ProcessedSQL, "TEMPTABLE");
        if (!SectionExists(body, "NAME"))
            throw Exception("Temp table name error");
        const std::string name = GetSectionText(body, "NAME");
        if (!IsSQLIdentifier(name))
            throw Exception("Temp table name error");
        DeleteSection(body, "NAME");
        if (!FDatabase)
            throw EDatabaseError("Default Database not set");
        // Example: the generator gives 7, so the table is TMP_7.
        const std::string newName = "TMP_" + std::to_string(GenID(*FDatabase, "TMPTABLE_ID", 1));
        // Every occurrence of the written name in the body becomes the generated one before the
        // CREATE statement is built.
        body = ReplaceIdentifier(body, name, newName);
        const TProductTraits& product = FDatabase->Product();
        const std::string create = TempTableSQL(product, newName, body);
        // The connection is recorded so that DropOwnTables drops the table through it; it is null
        // when there is no transaction.
        if (product.TempTables.PerConnection) {
            // A table of the connection that reads it: the module's transaction.
            TDACSQL(FDatabase, FTransaction, create).ExecQuery();
            FOwnTables.push_back({newName, FTransaction ? FTransaction->Connection() : nullptr});
        } else {
            // A separate transaction is committed at once so that other connections can see the
            // table; the table is recorded without a connection.
            std::unique_ptr<TDACTransaction> own = TDACTransaction::CreateNewTransaction(FDatabase, "");
            TDACSQL(FDatabase, own.get(), create).ExecQuery();
            own->Commit();
            FOwnTables.push_back({newName, nullptr});
        }
        // These old and new pairs are applied in order to every query's SQL in OpenQueries.
        FOldTableName.Add(name);
        FNewTableName.Add(newName);
        FDatabase->ClearCache();
    }
}

void TReportDataModuleEx::CreateDataSetQueries() {
    FDataSetCount = 0;
    FDataSetList.clear();
    CutEverySection(ProcessedSQL, "DATASET", [this](const TSectionPos& found) {
        // A DATASET's SQL sections are joined, its NAME gives the dataset name and its DATASOURCE
        // names the master.
        std::string inner = GetSectionText(found.Section, "DATASET");
        std::string sql = JoinSQLSections(inner);
        const std::string name = GetSectionText(inner, "NAME");
        std::string master;
        // DATASOURCE is looked for in the joined SQL, so it is found inside an SQL section and
        // removed before the query is made.
        if (SectionExists(sql, "DATASOURCE")) {
            master = GetSectionText(sql, "DATASOURCE");
            DeleteSection(sql, "DATASOURCE");
        }
        // A dataset with only blank SQL makes no query and is not counted.
        if (IsBlank(sql))
            return;
        ++FDataSetCount;
        CreateQuery(sql, name, master, false);
    });
    // Only the first ONDESTROYREPORT section is used. Its query is marked onDestroy, so it is not
    // opened with the others and runs in RunOnDestroyQueries.
    if (SectionExists(ProcessedSQL, "ONDESTROYREPORT")) {
        std::string inner = GetSectionText(FindSection(ProcessedSQL, "ONDESTROYREPORT", 1).Section, "ONDESTROYREPORT");
        CreateQuery(JoinSQLSections(inner), "", "", true);
    }
}

void TReportDataModuleEx::CreateQuery(const std::string& sql, const std::string& name, const std::string& master,
                                      bool onDestroy) {
    if (IsBlank(sql))
        return;
    auto query = std::make_unique<TXALDACQuery>();
    query->ExecuteScripts = false;
    // Tables the query creates are recorded for the same renaming as temporary tables.
    query->OnCreateTable = [this](TXALDACQuery&, const std::string& oldName, const std::string& newName) {
        FOldTableName.Add(oldName);
        FNewTableName.Add(newName);
    };
    query->SetDatabase(FDatabase);
    query->SetTransaction(FTransaction);
    query->VisibleParams = prNone;
    query->SetSQLText(sql);
    query->AbortOnException = !IsBlank(name);
    TXALDACQuery& added = *query;
    AddDataSet(std::move(query), name, master, onDestroy);
    // On-destroy queries never become FLastDataSet.
    if (!onDestroy)
        FLastDataSet = &added;
}

TODBCQuery& TReportDataModuleEx::AddDataSet(std::unique_ptr<TODBCQuery> query, const std::string& name,
                                            const std::string& masterName, bool onDestroy) {
    const bool named = !IsBlank(name);
    // The name is checked in its component form, the same form used as the key.
    if (named && !IsSQLIdentifier(QueryComponentName(name)))
        throw EDatabaseError("Invalid dataset name: " + name);
    query->SetUniDirectional(FUnidirectional);
    query->Formats = FFormats;
    if (named) {
        // A query of the same name is removed first, so the new one takes over its name.
        RemoveQuery(QueryComponentName(name));
        query->Name = QueryComponentName(name);
    } else {
        // Unnamed queries get a name from the tick count plus the running Counter; two made in one
        // millisecond still differ.
        query->Name = UnnamedComponentName(std::to_string(TickCount()) + std::to_string(Counter++));
    }
    // A master is linked only when its source already exists. A dataset whose master comes later
    // in the text stays unlinked.
    if (!masterName.empty())
        if (TDataSource* source = FindDataSource(DataSourceComponentName(masterName)))
            query->SetDataSource(source);
    FQueries.push_back({std::move(query), onDestroy});
    TODBCQuery& added = *FQueries.back().Query;
    FQueryByName[NameKey(added.Name)] = &added;
    FDataSetList.push_back(&added);
    if (named) {
        const std::string sourceName = DataSourceComponentName(name);
        // An older source of this name is removed, unlinking the queries that followed it, before
        // the new one is stored.
        RemoveDataSource(sourceName);
        TNamedSource& source = FSources[NameKey(sourceName)];
        source = {sourceName, std::make_unique<TDataSource>(&added)};
        // This reverse index lets MasterLinkName find a source's name from the pointer a query
        // holds.
        FSourceByAddress[source.Source.get()] = &source;
        if (AfterCreateDataSource)
            AfterCreateDataSource(*this, *source.Source);
    }
    return added;
}

// ---------------------------------------------------------------- opening

void TReportDataModuleEx::OpenQueries() {
    // Decided once, before any query opens, from the state the whole pass had when building
    // finished.
    const bool readOutside = ReadsOutsideTransaction();
    for (TComponent& component : FQueries) {
        auto* script = dynamic_cast<TXALDACQuery*>(component.Query.get());
        if (!script)
            continue;  // a query added by hand opens itself
        TXALDACQuery& query = *script;
        try {
            // On-destroy queries keep the transaction, because they may write.
            if (readOutside && !component.OnDestroy)
                query.SetTransaction(nullptr);
            std::string text = query.SQL().Text();
            // Example: pairs (T1, TMP_5) then (T2, TMP_6) are applied in that order to each
            // query's text.
            for (int i = 0; i < FOldTableName.Count() && i < FNewTableName.Count(); ++i)
                text = ReplaceIdentifier(text, FOldTableName[i], FNewTableName[i]);
            // The SQL is set again only when a rename changed it.
            if (text != query.SQL().Text())
                query.SetSQLText(text);
            CopyAppParams(query);
            // On-destroy queries receive parameters and renames now, but they open later, in
            // RunOnDestroyQueries.
            if (!component.OnDestroy)
                OpenQuery(query);
        } catch (const EAbort&) {
            // EAbort passes unchanged; any other error is rethrown with "On" and the query's name
            // after a CR.
            throw;
        } catch (const std::exception& error) {
            throw EDatabaseError(std::string(error.what()) + "\r" + "On " + query.Name);
        }
    }
}

// A pass that has written nothing, made no temporary table, and whose
// datasets are all named plain statements (an unnamed one may write; one of
// several <SQL> sections may fill a table) reads on the database's own
// connection: nothing of its transaction is there to see, it then opens no
// other connection, and SQLite streams only outside a transaction.
bool TReportDataModuleEx::ReadsOutsideTransaction() const {
    // There is no transaction to read outside, or an active one may already hold writes that must
    // be seen.
    if (!FTransaction || FTransaction->Active())
        return false;
    for (const TComponent& component : FQueries) {
        const auto* query = dynamic_cast<const TXALDACQuery*>(component.Query.get());
        if (component.OnDestroy || !query)
            continue;
        if (IsUnnamed(*query) || !OneStatementMakingNoTable(query->SQL().Text()))
            return false;
    }
    return true;
}

void TReportDataModuleEx::CopyAppParams(TXALDACQuery& query) {
    TDACParams& params = query.Params();
    // Walking from the last parameter down, an earlier one of a repeated name is assigned last, so
    // it wins.
    for (int i = FAppParams.Count() - 1; i >= 0; --i) {
        const TDACParam& source = FAppParams[i];
        TDACParam* target = params.FindParam(source.Name());
        if (!target) {
            target = &params.Add();
            target->SetName(source.Name());
            target->SetDataType(source.DataType());
            target->SetParamType(ptInput);
        }
        // A null source clears the target and keeps the target's type unless that type is unknown.
        if (source.IsNull()) {
            if (target->DataType() == ftUnknown)
                target->SetDataType(source.DataType());
            target->Clear();
        } else {
            target->SetAsVariant(source.AsVariant());
        }
    }
}

void TReportDataModuleEx::OpenQuery(TXALDACQuery& query) {
    const auto start = std::chrono::steady_clock::now();
    if (OnBeforeExecuteQuery)
        OnBeforeExecuteQuery(*this, query);
    query.Open();
    ApplyTranslations(query, !IsUnnamed(query));
    if (OnAfterExecuteQuery)
        OnAfterExecuteQuery(*this, query);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Example: FName "Sales" and 0.25 seconds log "Sales : 0.250 s."; an empty name uses a fixed
    // placeholder.
    FExecutionResult.Add((FName.empty() ? std::string("Query ?????") : FName) + " : " +
                         FormatFixed("%5.3f", {seconds}) + " s.");
}

void TReportDataModuleEx::ApplyTranslations(TXALDACQuery& query, bool textHandlers) {
    for (int i = 0; i < query.FieldCount(); ++i) {
        TField& field = query.Fields(i);
        // Labels are always translated; value translation is attached only for named queries.
        field.SetDisplayLabel(Translate(field.DisplayLabel()));
        if (!textHandlers)
            continue;
        const TFieldType type = field.DataType();
        if (type != ftString && type != ftWideString)
            continue;
        // The field's lower-cased name is searched as a substring of the TRANSLATE text unless
        // that text is "all".
        if (FTranslateFields != "all" && FTranslateFields.find(LowerCase(field.Name())) == std::string::npos)
            continue;
        field.OnGetText() = [](const TField& sender, std::string& text, bool) { text = Translate(sender.AsString()); };
    }
}

// ---------------------------------------------------------------- scripts

std::string TReportDataModuleEx::ProcessScripts(std::string text) {
    TScript script;
    script.Database = FDatabase;
    script.Transaction = FTransaction;
    script.ScriptDic = FXalDictionary;
    script.Limits.Formats = FFormats;
    // Tables that scripts create are recorded with this module, so queries are renamed and the
    // tables dropped with the rest.
    script.OnCreateTmpTable = [this](void*, const std::string& oldName, const std::string& newName) {
        RecordTable(oldName, newName);
    };
    // SCRIPT blocks first, then CODE blocks; what they print is never run.
    return script.ExecuteScripts(std::move(text), {"SCRIPT", "CODE"}, &FConstants, &FAppParams);
}

void TReportDataModuleEx::RecordTable(const std::string& oldName, const std::string& newName) {
    FOldTableName.Add(oldName);
    FNewTableName.Add(newName);
    // The connection is kept for per-connection drops; it is null when there is no transaction.
    FOwnTables.push_back({newName, FTransaction ? FTransaction->Connection() : nullptr});
}

// ---------------------------------------------------------------- clearing

void TReportDataModuleEx::ClearDataSets() {
    // Clean-up statements run before anything closes.
    RunOnDestroyQueries();
    // Datasets are closed in reverse creation order.
    for (auto it = FDataSetList.rbegin(); it != FDataSetList.rend(); ++it) {
        if (auto* script = dynamic_cast<TXALDACQuery*>(*it))
            script->Close();
        else
            (*it)->Close();
    }
    // A table still read by a master while its detail closed goes now.
    for (TODBCQuery* query : FDataSetList)
        if (auto* script = dynamic_cast<TXALDACQuery*>(query))
            script->DropTemporaryTables();
    // The module's own tables are dropped only after every query has closed.
    DropOwnTables();
    FOldTableName.Clear();
    FNewTableName.Clear();
}

void TReportDataModuleEx::RunOnDestroyQueries() {
    for (TComponent& component : FQueries) {
        auto* script = dynamic_cast<TXALDACQuery*>(component.Query.get());
        // CleanedUp makes each clean-up query run once, although ClearDataSets runs from Execute,
        // SetDataSets and the destructor.
        if (!component.OnDestroy || component.CleanedUp || !script)
            continue;
        component.CleanedUp = true;
        TXALDACQuery& query = *script;
        // Errors are logged and never thrown; a failed Close is ignored so the other clean-up
        // queries still run.
        try {
            query.ShowExceptionMessages = false;
            if (OnBeforeExecuteQuery)
                OnBeforeExecuteQuery(*this, query);
            query.Open();
            ApplyTranslations(query, false);
            if (OnAfterExecuteQuery)
                OnAfterExecuteQuery(*this, query);
        } catch (const std::exception& error) {
            WriteLog("Clean-up statements of " + query.Name + ": " + error.what());
        }
        try {
            query.Close();
        } catch (const std::exception&) {
        }
    }
}

void TReportDataModuleEx::DropOwnTables() {
    // Without a database or transaction nothing is dropped, and the list is just forgotten.
    if (FOwnTables.empty() || !FDatabase || !FTransaction) {
        FOwnTables.clear();
        return;
    }
    const bool perConnection = FDatabase->Product().TempTables.PerConnection;
    // Tables are dropped in reverse creation order, and each failure is logged without stopping
    // the others.
    for (auto it = FOwnTables.rbegin(); it != FOwnTables.rend(); ++it) {
        try {
            if (perConnection) {
                if (!DropTableOnConnection(*FDatabase, it->Connection, it->Name))
                    WriteLog("Dropping " + it->Name + ": the table is still in use");
            } else if (FDatabase->TableExist(it->Name, true)) {
                // A separate nowait transaction does the drop and commits it, so it does not wait
                // for a lock held by the module's transaction.
                std::unique_ptr<TDACTransaction> own =
                    TDACTransaction::CreateNewTransaction(FDatabase, "read_uncommitted,rec_version,nowait");
                TDACSQL(FDatabase, own.get(), "DROP TABLE " + it->Name).ExecQuery();
                own->Commit();
            }
        } catch (const std::exception& error) {
            WriteLog("Dropping " + it->Name + ": " + error.what());
        }
    }
    FOwnTables.clear();
}

// ---------------------------------------------------------------- components

void TReportDataModuleEx::FreeComponents() {
    FDataSetList.clear();
    FLastDataSet = nullptr;
    // Details first, so that no query outlives the source it follows.
    for (auto it = FQueries.rbegin(); it != FQueries.rend(); ++it)
        it->Query->SetDataSource(nullptr);
    FSourceByAddress.clear();
    FSources.clear();
    FQueryByName.clear();
    // Queries are destroyed last first, mirroring the unlinking above.
    while (!FQueries.empty())
        FQueries.pop_back();
}

TExportPlan TReportDataModuleEx::BuildPlan(const std::string& scriptName) const {
    TExportPlan plan;
    plan.ScriptName = scriptName;
    // Found by ConfigValueIn in the indexed config section, the templates depend on the dataset
    // text and not on the processed SQL.
    plan.Config = ConfigSection(DataSetsText());
    // Indexed once: a template per dataset is then found at the cost of its own text.
    const TSectionIndex config(plan.Config.Section);
    for (TODBCQuery* query : FDataSetList) {
        const TComponentName component = ParseComponentName(query->Name);
        // Only query components enter the plan; sources and unnamed queries are skipped.
        if (component.Kind != TComponentKind::Query)
            continue;
        TPlannedDataSet planned;
        planned.Name = component.Name;
        planned.DataSet = query;
        planned.Template = ConfigValueIn(config, planned.Name);
        plan.DataSets.push_back(std::move(planned));
    }
    // A master is always created before its details: the first dataset of
    // its name among those before.
    std::unordered_map<std::string, size_t> firstOfName;
    for (size_t i = 0; i < plan.DataSets.size(); ++i) {
        TPlannedDataSet& planned = plan.DataSets[i];
        const TComponentName source = ParseComponentName(MasterLinkName(*planned.DataSet));
        // Example: A, then B following A's source, make B a Detail with Master 0 and A.Details
        // {1}. A master that appears only later is not linked.
        if (planned.DataSet->DataSource() && source.Kind == TComponentKind::DataSource) {
            const auto master = firstOfName.find(NameKey(source.Name));
            if (master != firstOfName.end()) {
                planned.Role = TDataSetRole::Detail;
                planned.Master = master->second;
                plan.DataSets[master->second].Details.push_back(i);
            }
        }
        // try_emplace keeps the first index for a repeated name.
        firstOfName.try_emplace(NameKey(planned.Name), i);
    }
    return plan;
}

bool TReportDataModuleEx::IsUnnamed(const TODBCQuery& query) {
    return ParseComponentName(query.Name).Kind == TComponentKind::Unnamed;
}

// Component names compare without regard to case, as SameText compares them.
std::string TReportDataModuleEx::NameKey(std::string_view componentName) {
    return AnsiUpperCase(componentName);
}

std::string TReportDataModuleEx::MasterLinkName(const TDataSet& dataSet) const {
    // The result is an empty string when the query follows no source or an unnamed one.
    const auto named = FSourceByAddress.find(dataSet.DataSource());
    return named == FSourceByAddress.end() ? std::string() : named->second->Name;
}

TODBCQuery* TReportDataModuleEx::FindQuery(std::string_view componentName) const {
    const auto found = FQueryByName.find(NameKey(componentName));
    return found == FQueryByName.end() ? nullptr : found->second;
}

TDataSource* TReportDataModuleEx::FindDataSource(std::string_view componentName) const {
    const auto found = FSources.find(NameKey(componentName));
    return found == FSources.end() ? nullptr : found->second.Source.get();
}

// Replacing a dataset of the same name is rare (two of one name are an
// error in a script file): it may cost a walk over the components.
void TReportDataModuleEx::RemoveQuery(std::string_view componentName) {
    TODBCQuery* old = FindQuery(componentName);
    if (!old)
        return;
    std::erase(FDataSetList, old);
    if (FLastDataSet == old)
        FLastDataSet = nullptr;
    // Sources that followed the old query are emptied before it is destroyed.
    for (auto& entry : FSources)
        if (entry.second.Source->DataSet() == old)
            entry.second.Source->SetDataSet(nullptr);
    FQueryByName.erase(NameKey(componentName));
    // Erasing the component destroys the old query.
    std::erase_if(FQueries, [old](const TComponent& component) { return component.Query.get() == old; });
}

void TReportDataModuleEx::RemoveDataSource(std::string_view componentName) {
    TDataSource* old = FindDataSource(componentName);
    if (!old)
        return;
    // Queries are unlinked before the source is erased, so none keeps a pointer to a destroyed
    // source.
    for (const TComponent& component : FQueries)
        if (component.Query->DataSource() == old)
            component.Query->SetDataSource(nullptr);
    FSourceByAddress.erase(old);
    FSources.erase(NameKey(componentName));
}

}  // namespace brevan
