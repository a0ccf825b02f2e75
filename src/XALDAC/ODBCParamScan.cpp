/*
 * Copies SQL text one character at a time while tracking quoted literals, and turns each :NAME
 * marker outside literals and comments into "?", recording names and output offsets along the way.
 * The only scan state is TLiteral, which holds the quote that opened the current literal, so a
 * quote of another kind inside that literal is plain text. Comments are copied without any search
 * for markers. NextSQLWord uses the same blank-and-comment skipper.
 */
#include "XALDAC/ODBCParamScan.h"

#include <cctype>

namespace brevan {

namespace {

bool IsQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

bool IsNameDelimiter(char c) {
    switch (c) {
        case '\t': case '\n': case '\r': case ' ': case ')': case '*':
        case '+': case ',': case '-': case '/': case ':': case ';':
            return true;
        default:
            return false;
    }
}

// The literal state of the scan: the quote that opened the current literal,
// or NUL outside literals.
struct TLiteral {
    char Quote = 0;
    bool Inside() const { return Quote != 0; }
    // Only a quote character changes the state. Outside a literal it opens one; inside a literal
    // only the opening quote closes it, so in 'it"s' the double quote is text.
    void See(char c) {
        if (!IsQuote(c))
            return;
        if (Quote == 0)
            Quote = c;
        else if (Quote == c)
            Quote = 0;
    }
};

// Strips one leading quote and one trailing quote of a quoted name.
std::string UnquoteName(std::string_view name) {
    // The caller passes only names whose first character is a quote, so that character is dropped
    // without a check. The trailing character goes only if it is a quote of any kind, so 'a" loses
    // both.
    name.remove_prefix(1);
    if (!name.empty() && IsQuote(name.back()))
        name.remove_suffix(1);
    return std::string(name);
}

// Moves pos past blanks and comments.
void SkipBlanksAndComments(std::string_view sql, size_t& pos) {
    // The loop repeats because a comment may be followed by more blanks or another comment. An
    // unclosed comment moves pos to the end of sql.
    for (;;) {
        while (pos < sql.size() && std::isspace(static_cast<unsigned char>(sql[pos])))
            ++pos;
        if (sql.substr(pos, 2) == "--") {
            const size_t end = sql.find('\n', pos);
            pos = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(pos, 2) == "/*") {
            const size_t end = sql.find("*/", pos + 2);
            pos = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            return;
        }
    }
}

}  // namespace

std::string NextSQLWord(std::string_view sql, size_t& pos) {
    SkipBlanksAndComments(sql, pos);
    std::string word;
    // When sql[pos] is punctuation the word is empty, and pos stays on that character after the
    // leading blanks.
    while (pos < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[pos])) || sql[pos] == '_'))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[pos++])));
    SkipBlanksAndComments(sql, pos);
    return word;
}

std::string TranslateParamMarkers(std::string_view sql, std::vector<std::string>* names,
                                  std::vector<size_t>* positions, TDoubleColon doubleColon) {
    std::string out;
    out.reserve(sql.size());
    TLiteral literal;
    // Counts every parameter appended so far, named or positional, so "? :A ?" yields PARAM0, A,
    // PARAM2.
    int created = 0;
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if (literal.Inside()) {
            literal.See(c);
            out += c;
            ++i;
            continue;
        }
        if (c == '?') {
            if (names)
                names->push_back("PARAM" + std::to_string(created));
            // Offsets are taken in out, not sql, because earlier :NAME markers make the text
            // shorter.
            if (positions)
                positions->push_back(out.size());
            ++created;
            out += c;
            ++i;
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            out += doubleColon == TDoubleColon::Cast ? "::" : ":";
            i += 2;
        } else if (c == ':') {
            size_t end = i + 1;
            TLiteral nameLiteral;
            // A quote inside a name makes delimiters part of it until the same quote closes, so
            // :"A B" is one name. A name that reaches the end of sql stops there.
            while (end < n && (nameLiteral.Inside() || !IsNameDelimiter(sql[end]))) {
                nameLiteral.See(sql[end]);
                ++end;
            }
            std::string_view raw = sql.substr(i + 1, end - i - 1);
            // A colon followed directly by a delimiter, as in ":)" or ": ", is copied as a colon
            // and creates no parameter.
            if (raw.empty()) {
                out += c;
                ++i;
                continue;
            }
            if (names)
                names->push_back(IsQuote(raw.front()) ? UnquoteName(raw) : std::string(raw));
            if (positions)
                positions->push_back(out.size());
            ++created;
            out += '?';
            i = end;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t lineEnd = sql.find('\n', i);
            if (lineEnd == std::string_view::npos)
                lineEnd = n;
            out.append(sql.substr(i, lineEnd - i));  // the line end is scanned next
            i = lineEnd;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t star = i + 1;
            while (star < n && !(sql[star] == '*' && star + 1 < n && sql[star + 1] == '/'))
                ++star;
            // star is the index of the "*" of the closing pair, so the copy ends with it and the
            // "/" goes through the ordinary branch. An unclosed comment is copied to the end.
            size_t stop = star < n ? star + 1 : n;  // the closing "/" is scanned next
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else {
            literal.See(c);
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace brevan
