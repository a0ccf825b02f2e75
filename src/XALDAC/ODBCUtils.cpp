/*
 * Connection-string and identifier helpers. ConnectionString trims each key=value line and braces
 * any value holding ";" (or rejects it) before joining the lines with JoinParams; SplitParams
 * splits a string back into lines; QuoteName encloses an identifier.
 */
#include "XALDAC/ODBCUtils.h"

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

std::string JoinParams(const TStringList& lines) {
    std::string result;
    for (int i = 0; i < lines.Count(); ++i) {
        if (!result.empty())
            result += ';';
        // Empty lines after the first non-empty one still add a separator: " a", "", "b" give
        // "a;;b".
        result += Trim(lines[i]);
    }
    return result;
}

std::string ConnectionString(const TStringList& lines, bool bracedValues) {
    TStringList quoted;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = Trim(lines[i]);
        const size_t equals = line.find('=');
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        const bool braced = value.size() >= 2 && value.front() == '{' && value.back() == '}';
        // A line without "=" has an empty value and passes unchanged.
        if (braced || value.find(';') == std::string::npos) {
            quoted.Add(line);
            continue;
        }
        const std::string key = line.substr(0, equals);
        if (!bracedValues)
            throw EDatabaseError("The connection value " + key + "=\"" + value +
                                 "\" holds \";\", which this database's driver cannot take");
        // The value "a;b}" under key PWD becomes PWD={a;b}}}.
        quoted.Add(key + "={" + StringReplace(value, "}", "}}", true, false) + "}");
    }
    return JoinParams(quoted);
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
        // With '"' as the quote character, a"b becomes "a""b".
        if (c == quoteChar)
            result += quoteChar;
    }
    result += quoteChar;
    return result;
}

}  // namespace brevan
