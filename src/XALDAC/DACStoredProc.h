// A stored-procedure call on the connection its transaction holds.
#pragma once

#include <string>

#include "XALDAC/ODBCStoredProc.h"

namespace brevan {

class TDACDatabase;
class TDACTransaction;

class TDACStoredProc : public TODBCStoredProc {
public:
    TDACStoredProc() = default;
    TDACStoredProc(TDACDatabase* database, TDACTransaction* transaction);

    TODBCConnection* Connection() const { return nullptr; }
    TDACDatabase* Database() const { return FDatabase; }
    void SetDatabase(TDACDatabase* database) { FDatabase = database; }
    TDACTransaction* Transaction() const { return FTransaction; }
    void SetTransaction(TDACTransaction* transaction) { FTransaction = transaction; }

    // Values copied by name.
    void SetParams(const TODBCParams& params) { TODBCQuery::Params().AssignValues(params); }
    void SetStoredProcName(const std::string& name);
    // On SQL Server the parameters are named "@" + name.
    TODBCParam& ParamByName(const std::string& name) override;

protected:
    void EnsureConnection() override;

private:
    void SynchroniseConnection();

    TDACTransaction* FTransaction = nullptr;
    TDACDatabase* FDatabase = nullptr;
};

}  // namespace brevan
