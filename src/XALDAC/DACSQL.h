// The unbuffered, forward-only statement the system runs SQL with. It has no
// connection of its own: it runs on the connection its transaction holds,
// fetched (starting the transaction) when it prepares or its parameters are
// first read.
#pragma once

#include <string>

#include "XALDAC/ODBCStatement.h"

namespace brevan {

class TDACDatabase;
class TDACTransaction;

class TDACSQL : public TODBCStatement {
public:
    TDACSQL() = default;
    TDACSQL(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql = "");

    void Setup(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql);

    // The statement's own connection is not exposed: it is the transaction's.
    TODBCConnection* Connection() const { return nullptr; }
    void SetConnection(TODBCConnection*) {}

    TDACDatabase* Database() const { return FDatabase; }
    // A transaction of another database is dropped.
    void SetDatabase(TDACDatabase* database);
    TDACTransaction* Transaction() const { return FTransaction; }
    // Unprepares when it changes.
    void SetTransaction(TDACTransaction* transaction);

    bool GoToFirstRecord() const { return FCursor->GoToFirstRecord(); }
    void SetGoToFirstRecord(bool value) { FCursor->SetGoToFirstRecord(value); }

    // Synchronises with the transaction's connection first.
    TODBCParams& Params();
    TODBCParam& ParamByName(const std::string& name);
    int ParamCount() const { return FParams->Count(); }

    // Prepares when needed, executes; a result's first row is fetched.
    void ExecQuery();
    void Next();
    bool Eof() const;
    bool BOF() const { return FCursor->BOF(); }
    bool IsEmpty() const { return Eof() && BOF(); }
    bool Open() const { return FCursor->Active(); }
    std::int32_t RecordCount() const { return FCursor->RecordCount(); }

    // The result columns (the bookmark column not counted): Fields(0) is the
    // first column of the select.
    int FieldCount() const { return FCursor->ColumnCount(); }
    TODBCColumn& Fields(int index) const;
    TODBCColumn& FieldByName(const std::string& name) const;
    TODBCColumns& FieldList() { return FCursor->Columns(); }

protected:
    void InternalPrepare() override;

private:
    void SynchroniseConnection();

    TDACTransaction* FTransaction = nullptr;
    TDACDatabase* FDatabase = nullptr;
};

}  // namespace brevan
