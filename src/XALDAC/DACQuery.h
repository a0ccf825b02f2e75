// The buffered query dataset the system runs SQL with. Like TDACSQL it has no
// connection of its own: it runs on the connection its transaction holds,
// fetched (starting the transaction) when it opens, prepares or its
// parameters are first touched.
#pragma once

#include <string>

#include "XALDAC/DACSQLTypes.h"
#include "XALDAC/ODBCQuery.h"

namespace brevan {

class TDACDatabase;
class TDACTransaction;

class TDACQuery : public TODBCQuery {
public:
    TDACQuery() = default;
    TDACQuery(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql = "");

    void Setup(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql);

    TDACDatabase* Database() const { return FDatabase; }
    // A transaction of another database is dropped.
    void SetDatabase(TDACDatabase* database);
    TDACTransaction* Transaction() const { return FTransaction; }
    void SetTransaction(TDACTransaction* transaction) { FTransaction = transaction; }

    // Kept for callers; the query does not act on it.
    bool ForcedRefresh = false;

    // Synchronise with the transaction's connection first.
    TODBCParams& Params();
    TODBCParam& ParamByName(const std::string& name) { return Params().ParamByName(name); }
    // Values copied by name.
    void SetParams(const TODBCParams& params) { Params().AssignValues(params); }
    int ParamCount() { return TODBCQuery::Params().Count(); }

    TDACSQLTypes StatementType() { return StatementTypeOf(Text()); }

protected:
    void EnsureConnection() override;
    // The transaction's connection becomes the dataset's (not while open).
    void SynchroniseConnection();

private:
    TDACTransaction* FTransaction = nullptr;
    TDACDatabase* FDatabase = nullptr;
};

}  // namespace brevan
