// What a dry run (--dry-run) refuses in the statements scripts send: one that
// would commit the pass's transaction by itself (DDL on a product whose
// DDLCommits is set), since nothing could roll back what it and the pass
// wrote before it.
#pragma once

#include <string>

#include "rtl/Exception.h"

namespace brevan {

class TDACDatabase;

// A statement a dry run did not run. Not an error a script may tolerate: an
// unnamed dataset that meets it fails its script too.
class EDryRunRefused : public Exception {
public:
    using Exception::Exception;
};

// In a dry run, raises EDryRunRefused when sql would commit by itself on
// database; where names who sent it ("dataset VENDAS", "a script block").
void RefuseSelfCommitInDryRun(TDACDatabase& database, const std::string& sql, const std::string& where);

}  // namespace brevan
