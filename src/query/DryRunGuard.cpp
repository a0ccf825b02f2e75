#include "query/DryRunGuard.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/ProductTraits.h"
#include "app/AppGlobals.h"
#include "app/ConnectionProfiles.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// The statement as an error shows it: trimmed, on one line, at most 200 characters.
std::string StatementExcerpt(const std::string& sql) {
    std::string text = Trim(sql);
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    constexpr size_t kShown = 200;
    if (text.size() > kShown) {
        size_t cut = kShown;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;  // never inside a UTF-8 sequence
        text.resize(cut);
        text += "...";
    }
    return text;
}

// The product as a person names it ("MariaDB"), from its connection profile.
std::string ProductName(const TProductTraits& product) {
    for (const TConnectionProfile& profile : ConnectionProfiles())
        if (profile.Product == product.Type) return profile.Name;
    return product.Name;
}

}  // namespace

void RefuseSelfCommitInDryRun(TDACDatabase& database, const std::string& sql, const std::string& where) {
    if (!DryRun)
        return;
    const TProductTraits& product = database.Product();
    if (!CommitsByItself(product, sql))
        return;
    throw EDryRunRefused("Dry run: the statement \"" + StatementExcerpt(sql) + "\" of " + where +
                         " would commit the transaction by itself (DDL commits at once on " + ProductName(product) +
                         "), so it could not be rolled back; it was not run");
}

}  // namespace brevan
