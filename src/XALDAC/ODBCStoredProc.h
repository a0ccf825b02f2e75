// A stored-procedure call as a query dataset. The call text and the
// parameters come from the catalogue (SQLProcedureColumns), never from
// parsing the SQL: {?= call "P" (?,?)}.
#pragma once

#include <string>

#include "XALDAC/ODBCQuery.h"

namespace brevan {

class TODBCStoredProc : public TODBCQuery {
public:
    TODBCStoredProc();

    const std::string& StoredProcName() const { return FStoredProcName; }
    // Only while inactive. With a connection the call text is built at once.
    void SetStoredProcName(const std::string& name);

    bool Prepared();
    // Only while inactive. True builds the call text when there is none and
    // prepares keeping the catalogue's parameters; false forgets the text.
    void SetPrepared(bool value);
    void Prepare() { SetPrepared(true); }
    void UnPrepare() { SetPrepared(false); }

    int ParamCount() { return TODBCQuery::Params().Count(); }
    // Prepares first when there are no parameters yet.
    virtual TODBCParam& ParamByName(const std::string& name);
    // Runs the call (only while inactive); output and result parameters are
    // read from the parameters afterwards. A procedure returning a row is
    // opened with Open instead.
    void ExecProc();
    // The parameters into target, preparing for the time it takes when needed.
    void CopyParams(TODBCParams& target);

    // Procedure outputs that come back as a result row rather than through a
    // marker (for products that return outputs as a row).
    const TStringList& RowOutputNames() const { return FRowOutputNames; }

protected:
    // The call text for the current name becomes the SQL, its parameters the
    // statement's.
    void BuildCallText();
    // The name as the product stores an unquoted identifier.
    std::string StoredName();

private:
    std::string FStoredProcName;
    TStringList FRowOutputNames;
};

}  // namespace brevan
