// SQL dialect rules: regular-expression rewrites applied to SQL text before
// its parameter markers are scanned, each rule for one driver kind. The rule
// array and its switch are process-wide; the database object fills the array
// when it connects, and every parameter scan reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XALDAC/ODBCDriverKind.h"
#include "rtl/Exception.h"
#include "rtl/Lock.h"

namespace brevan {

// A Source pattern that the regular-expression engine rejects, or a
// replacement that cannot be applied.
class ESQLTransformationError : public Exception {
public:
    using Exception::Exception;
};

struct SQLTransfItem {
    TODBCDrvType driver = drvtUnspecified;
    std::string Source;  // pattern, matched without regard to case
    std::string Dest;    // replacement; $n (or ${n}) inserts group n
    std::int32_t count = 1;  // passes; each pass replaces every match
};

class TSQLTransformations {
public:
    TSQLTransformations();
    ~TSQLTransformations();

    // A rule of the same driver and exactly the same Source gets the new Dest
    // and count; otherwise the rule is appended.
    void Register(TODBCDrvType driver, const std::string& source, const std::string& dest,
                  std::int32_t count = 1);
    void Clear();
    std::vector<SQLTransfItem> Items() const;

    // The switch; off until start-up turns it on.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }

    // Every rule of the driver kind, in array order, count passes each.
    // Returns the text unchanged when the switch is off.
    std::string Apply(std::string_view sql, TODBCDrvType driver) const;

private:
    struct TCompiledRule;
    mutable TReentrantLock FLock;
    std::vector<std::shared_ptr<TCompiledRule>> FRules;
    bool FEnabled = false;
};

// The process-wide rule array and switch.
TSQLTransformations& SQLTransformations();

// One case-insensitive replace of every match of pattern by replacement
// ($n group references), as the rules use it.
std::string RegexReplaceAll(std::string_view text, const std::string& pattern,
                            const std::string& replacement);

}  // namespace brevan
