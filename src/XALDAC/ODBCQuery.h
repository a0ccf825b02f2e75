// A dataset over SQL text with :NAME parameters. With a master data source,
// the master's current values go into the parameters of the same name before
// every open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "XALDAC/ODBCDataSet.h"
#include "XALDAC/ODBCStatement.h"

namespace brevan {

class TODBCQuery : public TODBCCustomDataSet {
public:
    TODBCQuery();
    ~TODBCQuery() override;

    // The SQL: setting it closes the dataset (and unprepares the statement).
    const TStringList& SQL();
    void SetSQL(const TStringList& lines);
    void SetSQLText(const std::string& text) { SetSQL(TStringList(text)); }
    std::string Text();

    TODBCParams& Params() { return Statement().Params(); }
    // Values copied by name.
    void SetParams(const TODBCParams& params) { Statement().Params().AssignValues(params); }
    bool ParamCheck();
    void SetParamCheck(bool value);

    // Only while inactive; false also forgets the fields.
    bool Prepared();
    void SetPrepared(bool value);
    void Prepare() { SetPrepared(true); }
    void UnPrepare() { SetPrepared(false); }

    // Runs the statement without opening the dataset.
    void ExecSQL();
    SQLLEN RowsAffected() { return Statement().RowsAffected(); }

    // For each parameter named like a field of the master: that master
    // field and the detail field of the same name (null when there is none).
    void GetDetailLinkFields(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields);
    // Whether the statement ran again since the last time this was asked.
    bool ReopenedSinceLastAsked();

    SQLHSTMT Handle() const override { return FStatement ? FStatement->Handle() : nullptr; }
    TODBCStatement& Statement();

protected:
    // The statement class of the query; created on first use.
    virtual std::unique_ptr<TODBCStatement> CreateStatement();
    void ConnectionChanged() override;
    TODBCCursor* ExecuteCursor() override;
    void CloseCursor() override;

private:
    // Prepared, with the master's values in the parameters.
    void PrepareToRun();

    std::unique_ptr<TODBCStatement> FStatement;
    std::int32_t FLastOpenCount = 0;
};

}  // namespace brevan
