/*
 * Parses a SELECTED_STORES value into store codes and writes codes back as SQL text. The parser
 * walks the value with a single cursor: item, blanks, comma, and again, until the end. Anything
 * outside that shape throws through Fail, whose message names the source and the value.
 */
#include "etl/StoreSelection.h"

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

bool IsBareCodeChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

class TStoreListReader {
public:
    TStoreListReader(std::string_view value, std::string_view source) : FValue(value), FSource(source) {}

    std::vector<std::string> Read() {
        std::vector<std::string> codes;
        SkipBlanks();
        // A value that is empty or only blanks gives no codes.
        if (FAt == FValue.size()) return codes;
        for (;;) {
            codes.push_back(ReadItem());
            SkipBlanks();
            if (FAt == FValue.size()) return codes;
            // After an item only a comma or the end may follow, so "'001' '002'" fails at the
            // second quote. A trailing comma, as in "001,", fails in ReadItem, which finds nothing
            // to read.
            if (FValue[FAt] != ',') Fail();
            ++FAt;
            SkipBlanks();
        }
    }

private:
    std::string ReadItem() {
        if (FAt < FValue.size() && FValue[FAt] == '\'') return ReadQuoted();
        const size_t start = FAt;
        while (FAt < FValue.size() && IsBareCodeChar(FValue[FAt])) ++FAt;
        if (FAt == start) Fail();
        return std::string(FValue.substr(start, FAt - start));
    }

    std::string ReadQuoted() {
        std::string code;
        for (++FAt; FAt < FValue.size(); ++FAt) {
            if (FValue[FAt] != '\'') {
                if (FValue[FAt] == '\0') Fail();
                code += FValue[FAt];
            } else if (FAt + 1 < FValue.size() && FValue[FAt + 1] == '\'') {
                code += '\'';
                ++FAt;
            } else {
                ++FAt;
                return code;
            }
        }
        // The value ended before a closing quote.
        Fail();
    }

    void SkipBlanks() {
        while (FAt < FValue.size() && IsBlankChar(FValue[FAt])) ++FAt;
    }

    [[noreturn]] void Fail() const {
        throw Exception(std::string(FSource) + " \"" + std::string(FValue) +
                        "\" is not a list of store codes: write quoted codes separated by commas ('001','002'), "
                        "or bare codes of letters, digits, \"_\" and \"-\" (001,002)");
    }

    std::string_view FValue;
    std::string_view FSource;
    size_t FAt = 0;
};

}  // namespace

std::vector<std::string> ParseSelectedStores(std::string_view value, std::string_view source) {
    return TStoreListReader(value, source).Read();
}

std::string SelectedStoresText(const std::vector<std::string>& codes) {
    std::string text;
    // The codes {"001", "O'B"} give '001','O''B'. No codes give an empty string.
    for (const std::string& code : codes) text += (text.empty() ? "'" : ",'") + StringReplace(code, "'", "''", true, false) + "'";
    return text;
}

}  // namespace brevan
