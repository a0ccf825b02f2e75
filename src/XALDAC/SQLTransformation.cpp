/*
 * Rewrites SQL text with case-insensitive PCRE2 regular expressions. Register and Clear edit a
 * vector of shared rule records under FLock. Apply walks that vector under the same lock, compiles
 * each rule's pattern the first time it is used, and feeds the text through Substitute once per
 * pass. Substitute does a global replace into a buffer, which it grows once when PCRE2 reports the
 * length it needs. RegexReplaceAll takes the same Compile and Substitute path but compiles its
 * pattern on every call.
 */
#include "XALDAC/SQLTransformation.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <mutex>

namespace brevan {

namespace {

// When the library cannot describe the code (a negative result), the text is "error " followed by
// the number.
std::string PcreErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return "error " + std::to_string(code);
    return reinterpret_cast<const char*>(buffer);
}

struct TCodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using TCodePtr = std::unique_ptr<pcre2_code, TCodeDeleter>;

// Case-insensitive; text that is not valid UTF-8 is still matched (invalid
// sequences never match a character).
TCodePtr Compile(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error,
                                     &offset, nullptr);
    if (!code)
        throw ESQLTransformationError("Invalid SQL transformation rule \"" + pattern + "\": " +
                                      PcreErrorText(error) + " at offset " + std::to_string(offset));
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // optional speed-up; failure is harmless
    return TCodePtr(code);
}

// pattern serves only to name the rule in error messages.
std::string Substitute(const pcre2_code* code, std::string_view text, const std::string& replacement,
                       const std::string& pattern) {
    struct TMatchData {
        pcre2_match_data* data;
        ~TMatchData() { pcre2_match_data_free(data); }
    } match{pcre2_match_data_create_from_pattern(code, nullptr)};
    // GLOBAL replaces every match. OVERFLOW_LENGTH makes a buffer that is too small report the
    // length needed instead of failing outright. UNKNOWN_UNSET and UNSET_EMPTY make a $n that
    // names no group, or a group that took no part, insert nothing.
    const uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH |
                             PCRE2_SUBSTITUTE_UNKNOWN_UNSET | PCRE2_SUBSTITUTE_UNSET_EMPTY;
    // The first guess: 100 bytes of text and a 10-byte replacement start with 174 bytes, which is
    // enough unless the replacements grow the text past that.
    std::string out(text.size() + replacement.size() + 64, '\0');
    // There are two attempts: the first uses the guess, the second the exact size PCRE2 reported
    // when the first ran short.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PCRE2_SIZE length = out.size();
        int rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                  options, match.data, nullptr,
                                  reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
                                  reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (rc >= 0) {
            // On success length is the output length, so resize drops the unused tail of the
            // buffer.
            out.resize(length);
            return out;
        }
        if (rc != PCRE2_ERROR_NOMEMORY)
            throw ESQLTransformationError("SQL transformation rule \"" + pattern + "\" failed: " +
                                          PcreErrorText(rc));
        out.resize(length);  // the length needed
    }
    // This is reached only when even the reported size was refused.
    throw ESQLTransformationError("SQL transformation rule \"" + pattern + "\" failed");
}

}  // namespace

// Items copies Item out. Code stays null until Apply compiles Item.Source, and a replaced rule
// starts null again.
struct TSQLTransformations::TCompiledRule {
    SQLTransfItem Item;
    TCodePtr Code;  // compiled on first use
};

TSQLTransformations::TSQLTransformations() = default;
TSQLTransformations::~TSQLTransformations() = default;

void TSQLTransformations::Register(TODBCDrvType driver, const std::string& source, const std::string& dest,
                                   std::int32_t count) {
    std::lock_guard guard(FLock);
    // Register never adds a second rule with the same driver and Source, so at most one rule
    // matches here.
    for (auto& rule : FRules) {
        if (rule->Item.driver == driver && rule->Item.Source == source) {
            // Rules are shared with parses in progress: replace, never modify.
            auto updated = std::make_shared<TCompiledRule>();
            // The new record has no compiled code, so the next Apply compiles Source again.
            updated->Item = rule->Item;
            updated->Item.Dest = dest;
            updated->Item.count = count;
            rule = std::move(updated);
            return;
        }
    }
    auto rule = std::make_shared<TCompiledRule>();
    rule->Item = SQLTransfItem{driver, source, dest, count};
    FRules.push_back(std::move(rule));
}

void TSQLTransformations::Clear() {
    std::lock_guard guard(FLock);
    FRules.clear();
}

// The items are copied in registration order, under the lock, so a concurrent Register cannot
// change the vector mid-copy.
std::vector<SQLTransfItem> TSQLTransformations::Items() const {
    std::lock_guard guard(FLock);
    std::vector<SQLTransfItem> items;
    for (const auto& rule : FRules)
        items.push_back(rule->Item);
    return items;
}

std::string TSQLTransformations::Apply(std::string_view sql, TODBCDrvType driver) const {
    std::string text(sql);
    // With the switch off no rule is read and no pattern is compiled.
    if (!FEnabled)
        return text;
    std::lock_guard guard(FLock);
    for (const auto& rule : FRules) {
        if (rule->Item.driver != driver)
            continue;
        // A bad pattern fails only when SQL of its driver is first rewritten. The throw leaves
        // Code null, so every later Apply for that driver throws again.
        if (!rule->Code)
            rule->Code = Compile(rule->Item.Source);
        // Each pass rewrites the previous pass's output: count 2 with Source "a" and Dest "aa"
        // turns "a" into "aa" and then into "aaaa". A count of zero or less gives the rule no
        // effect.
        for (std::int32_t pass = 0; pass < rule->Item.count; ++pass)
            text = Substitute(rule->Code.get(), text, rule->Item.Dest, rule->Item.Source);
    }
    return text;
}

// The function-local static is built on the first call and shared by every caller for the rest of
// the process.
TSQLTransformations& SQLTransformations() {
    static TSQLTransformations instance;
    return instance;
}

std::string RegexReplaceAll(std::string_view text, const std::string& pattern, const std::string& replacement) {
    // The pattern is compiled anew on each call and freed on return; a bad pattern throws
    // ESQLTransformationError.
    TCodePtr code = Compile(pattern);
    return Substitute(code.get(), text, replacement, pattern);
}

}  // namespace brevan
