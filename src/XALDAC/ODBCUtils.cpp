#include "XALDAC/ODBCUtils.h"

#include "rtl/StrUtils.h"

namespace brevan {

std::string JoinParams(const TStringList& lines) {
    std::string result;
    for (int i = 0; i < lines.Count(); ++i) {
        if (!result.empty())
            result += ';';
        result += Trim(lines[i]);
    }
    return result;
}

void SplitParams(std::string_view text, TStringList& lines) {
    lines.SetText(StringReplace(text, ";", "\n"));
}

std::string QuoteName(const std::string& name, char quoteChar) {
    if (quoteChar == '\0' || quoteChar == ' ')
        return name;
    std::string result(1, quoteChar);
    for (char c : name) {
        result += c;
        if (c == quoteChar)
            result += quoteChar;
    }
    result += quoteChar;
    return result;
}

}  // namespace brevan
