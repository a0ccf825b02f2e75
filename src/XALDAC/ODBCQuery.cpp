/*
 * Runs a dataset's SQL through a single statement created on first use. The query forwards SQL,
 * parameters and preparation to the statement, fills parameters from the master before each run,
 * and hands back the statement's cursor when a result set is open. TCallerBoundFlags wraps each
 * execution, so the statement's marking of parameters as bound does not outlast that execution.
 */
#include "XALDAC/ODBCQuery.h"

#include <utility>
#include <vector>

#include "XALDAC/DACLog.h"

namespace brevan {

namespace {

// The statement marks every parameter bound when it binds it to the driver;
// for the dataset "bound" means given by a caller (and then not taken from
// the master), so the callers' flags are put back after each execution.
class TCallerBoundFlags {
public:
    explicit TCallerBoundFlags(TODBCParams& params) : FParams(params) {
        // Flags are saved by index at construction, before Execute marks parameters bound.
        for (int i = 0; i < params.Count(); ++i)
            FBound.push_back(params[i].Bound());
    }
    ~TCallerBoundFlags() {
        // Runs both on normal exit and when Execute throws. Only indexes present both at
        // construction and now are restored.
        for (int i = 0; i < FParams.Count() && i < static_cast<int>(FBound.size()); ++i)
            FParams[i].SetBound(FBound[static_cast<size_t>(i)]);
    }
    TCallerBoundFlags(const TCallerBoundFlags&) = delete;
    TCallerBoundFlags& operator=(const TCallerBoundFlags&) = delete;

private:
    TODBCParams& FParams;
    std::vector<bool> FBound;
};

}  // namespace

TODBCQuery::TODBCQuery() = default;

TODBCQuery::~TODBCQuery() {
    // Closing goes through DACLogFailure instead of being called bare in the destructor.
    DACLogFailure("Closing query " + Name, [this] { Close(); });
}

std::unique_ptr<TODBCStatement> TODBCQuery::CreateStatement() { return std::make_unique<TODBCStatement>(); }

TODBCStatement& TODBCQuery::Statement() {
    // Created with the current connection. A later connection change reaches it through
    // ConnectionChanged.
    if (!FStatement) {
        FStatement = CreateStatement();
        FStatement->SetConnection(Connection());
        FStatement->Cursor().SetGoToFirstRecord(false);
        FStatement->OwnerName = Name;
        FStatement->OwnerClass = "TODBCQuery";
    }
    return *FStatement;
}

void TODBCQuery::ConnectionChanged() {
    if (FStatement)
        FStatement->SetConnection(Connection());
}

const TStringList& TODBCQuery::SQL() { return Statement().SQL(); }

void TODBCQuery::SetSQL(const TStringList& lines) {
    Close();
    Statement().SetSQL(lines);
}

std::string TODBCQuery::Text() { return Statement().SQL().Text(); }

// cppcheck-suppress unusedFunction ; data-access interface member the ETL does not call yet
bool TODBCQuery::ParamCheck() { return Statement().ParamCheck; }

void TODBCQuery::SetParamCheck(bool value) { Statement().ParamCheck = value; }

bool TODBCQuery::Prepared() { return Statement().Prepared(); }

void TODBCQuery::SetPrepared(bool value) {
    // CheckInactive runs first, so preparation never changes under an open dataset.
    CheckInactive();
    if (value) {
        EnsureConnection();
        Statement().Prepare();
    } else {
        Statement().UnPrepare();
        SetFields({});
    }
}

void TODBCQuery::PrepareToRun() {
    EnsureConnection();
    TODBCStatement& statement = Statement();
    if (!statement.Prepared())
        statement.Prepare();
    // Master values are applied on every run after preparing, so the master's current row is used.
    ApplyMasterParams(statement.Params());
}

void TODBCQuery::ExecSQL() {
    PrepareToRun();
    TODBCStatement& statement = Statement();
    {
        TCallerBoundFlags flags(statement.Params());
        statement.Execute();
    }
    // When the statement returned a result set, its cursor is closed, since no dataset reads it
    // here.
    if (statement.IsCursorOpen())
        statement.Close();
}

TODBCCursor* TODBCQuery::ExecuteCursor() {
    PrepareToRun();
    TODBCStatement& statement = Statement();
    statement.Cursor().SetGoToFirstRecord(false);
    {
        TCallerBoundFlags flags(statement.Params());
        statement.Execute();
    }
    // Null when the statement produced no result set.
    return statement.IsCursorOpen() ? &statement.Cursor() : nullptr;
}

void TODBCQuery::GetDetailLinkFields(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields) {
    masterFields.clear();
    detailFields.clear();
    TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!master)
        return;
    TODBCParams& params = Params();
    for (int i = 0; i < params.Count(); ++i)
        if (TField* field = master->FindField(params[i].Name())) {
            masterFields.push_back(field);
            // The detail field may be null, but it is pushed anyway so both lists stay aligned by
            // index.
            detailFields.push_back(FindField(params[i].Name()));
        }
}

bool TODBCQuery::ReopenedSinceLastAsked() {
    const std::int32_t count = Statement().OpenCount();
    // exchange stores the new count and returns the old one. For example, stored 3 and count 4
    // gives true and stores 4; an immediate second call gives false.
    return std::exchange(FLastOpenCount, count) != count;
}

void TODBCQuery::CloseCursor() {
    // Does nothing when no statement was ever created, rather than creating one.
    if (FStatement)
        FStatement->Close();
}

}  // namespace brevan
