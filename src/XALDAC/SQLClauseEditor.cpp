/*
 * Splits a select into its top-level clauses and edits them one at a time. SetClauseText
 * normalises line breaks and runs Parse, which records in FTable the 1-based start and inclusive
 * end of each keyword's first top-level occurrence. SetClause cuts, replaces or inserts a clause
 * at those positions, and StoreAndParse stores the new text and parses it again, so the positions
 * always describe FText. With no parsed text, SetClause changes nothing.
 */
#include "XALDAC/SQLClauseEditor.h"

#include <vector>

#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// The order here is the index order of FTable and Clause(); InsertClause relies on it when it
// places a missing clause.
constexpr const char* Keywords[TSQLClauseEditor::KeywordCount] = {
    "SELECT", "FROM", "WHERE", "GROUP BY", "HAVING", "UNION", "PLAN", "ORDER", "COMPUTE", "FOR", "INTO"};
constexpr size_t MaxLineLength = 240;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Bytes of 0x80 and above count as word characters, so a keyword directly after a non-ASCII byte
// is not a keyword.
bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Replaces again until the text stops changing, so runs collapse fully: three CR LF pairs in a row
// end as one.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (;;) {
        std::string replaced = StringReplace(text, from, to, true);
        if (replaced == text)
            return text;
        text = std::move(replaced);
    }
}

// CR LF CR LF becomes CR LF and CR CR becomes CR, until none is left.
std::string Normalise(std::string text) {
    text = ReplaceAll(std::move(text), "\r\n\r\n", "\r\n");
    return ReplaceAll(std::move(text), "\r\r", "\r");
}

// Lines that hold nothing but white space are dropped.
std::string RemoveBlankLines(const std::string& text) {
    std::string result;
    for (const std::string& line : SplitLines(text)) {
        if (IsBlank(line))
            continue;
        if (!result.empty())
            result += "\r\n";
        result += line;
    }
    return result;
}

}  // namespace

// A piece ends at a blank or comma only once it holds at least 6 characters, so short words stay
// joined to what follows. Lines are filled greedily, and a single piece longer than 240 characters
// forms a line of its own.
std::string ReflowClause(const std::string& clause) {
    if (clause.size() <= MaxLineLength)
        return clause;
    std::vector<std::string> pieces;
    std::string piece;
    int depth = 0;
    bool inSingle = false, inDouble = false;
    for (char c : clause) {
        piece += c;
        if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else if (c == '"' && !inSingle)
            inDouble = !inDouble;
        else if (!inSingle && !inDouble && c == '(')
            ++depth;
        else if (!inSingle && !inDouble && c == ')')
            --depth;
        else if (!inSingle && !inDouble && depth == 0 && (c == ' ' || c == ',') && piece.size() >= 6) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    std::string result, line;
    for (const std::string& next : pieces) {
        if (!line.empty() && line.size() + next.size() > MaxLineLength) {
            result += line + "\r\n";
            line.clear();
        }
        line += next;
    }
    if (!line.empty())
        result += line + "\r\n";
    return result;
}

TSQLClauseEditor::TSQLClauseEditor() {
    ResetPositions();
}

void TSQLClauseEditor::ResetPositions() {
    for (int i = 0; i < KeywordCount; ++i)
        FTable[static_cast<size_t>(i)] = {0, 0, Keywords[i]};
}

int TSQLClauseEditor::KeywordIndex(const std::string& keyword) const {
    std::string wanted = UpperCase(Trim(keyword));
    for (int i = 0; i < KeywordCount; ++i)
        if (FTable[static_cast<size_t>(i)].Keyword == wanted)
            return i;
    return -1;
}

// The length matched when keyword starts at position as a whole word that
// white space follows (its words may be separated by any white space); 0 if not.
int TSQLClauseEditor::MatchKeyword(const std::string& upper, size_t position, const std::string& keyword) const {
    // Each blank inside the keyword takes one or more white-space characters: for GROUP, two tabs,
    // then BY x at position 0, the result is 9.
    if (position > 0 && IsWordChar(upper[position - 1]))
        return 0;
    size_t at = position;
    for (size_t k = 0; k < keyword.size(); ++k) {
        if (keyword[k] == ' ') {
            if (at >= upper.size() || !IsSpace(upper[at]))
                return 0;
            while (at < upper.size() && IsSpace(upper[at]))
                ++at;
            continue;
        }
        if (at >= upper.size() || upper[at] != keyword[k])
            return 0;
        ++at;
    }
    if (at >= upper.size() || !IsSpace(upper[at]))
        return 0;
    return static_cast<int>(at - position);
}

void TSQLClauseEditor::SetClauseText(const std::string& sql) {
    std::string text = Normalise(sql);
    if (Trim(text).empty()) {
        FText.clear();
        FLastParsed.clear();
        ResetPositions();
        return;
    }
    // FLastParsed is also set by StoreAndParse, so passing back the edited text does not parse it
    // again.
    if (text == FLastParsed && !FText.empty())
        return;
    FText = text;
    FLastParsed = text;
    Parse();
}

void TSQLClauseEditor::Parse() {
    ResetPositions();
    const std::string upper = UpperCase(FText);
    int depth = 0;
    bool inSingle = false, inDouble = false;
    bool selectFound = false;
    for (size_t i = 0; i < upper.size(); ++i) {
        char c = upper[i];
        if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
            continue;
        }
        if (c == '"' && !inSingle) {
            inDouble = !inDouble;
            continue;
        }
        if (inSingle || inDouble)
            continue;
        if (c == '(') {
            ++depth;
            continue;
        }
        if (c == ')') {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        const int position = static_cast<int>(i) + 1;
        // Until SELECT is found at depth 0, no other keyword is recorded.
        if (!selectFound) {
            if (MatchKeyword(upper, i, FTable[0].Keyword) > 0) {
                FTable[0].Start = position;
                selectFound = true;
            }
            continue;
        }
        for (int k = 1; k < KeywordCount; ++k) {
            TSQLParseRec& rec = FTable[static_cast<size_t>(k)];
            // Only the first top-level occurrence of each keyword counts, so a FROM after a UNION
            // is not recorded again.
            if (rec.Start != 0 || MatchKeyword(upper, i, rec.Keyword) == 0)
                continue;
            rec.Start = position;
            // Every clause still open ends just before the new keyword: in SELECT a FROM t, FROM
            // starts at 10 and SELECT ends at 9.
            for (TSQLParseRec& earlier : FTable)
                if (&earlier != &rec && earlier.Start > 0 && earlier.Start < position && earlier.End == 0)
                    earlier.End = position - 1;
            break;
        }
    }
    for (TSQLParseRec& rec : FTable)
        if (rec.Start > 0 && rec.End == 0)
            rec.End = static_cast<int>(FText.size());
}

// Dropping blank lines absorbs the extra CR LF that SetClause puts around a clause where a break
// was already there.
void TSQLClauseEditor::StoreAndParse(const std::string& text) {
    FText = RemoveBlankLines(text);
    FLastParsed = FText;
    Parse();
}

void TSQLClauseEditor::SetClause(const std::string& clause) {
    std::string text = ReflowClause(Trim(clause));
    std::string upper = UpperCase(text);
    int index = -1;
    int keywordLength = 0;
    for (int k = 0; k < KeywordCount && index < 0; ++k) {
        const std::string& keyword = FTable[static_cast<size_t>(k)].Keyword;
        // The added blank lets a bare keyword match, since MatchKeyword needs white space after
        // it; the first keyword in table order that matches wins.
        int length = MatchKeyword(upper + " ", 0, keyword);
        if (length > 0) {
            index = k;
            keywordLength = length;
        }
    }
    if (index < 0)
        return;
    const TSQLParseRec rec = FTable[static_cast<size_t>(index)];
    const bool hasBody = !Trim(text.substr(static_cast<size_t>(std::min<int>(keywordLength, text.size())))).empty();
    if (hasBody) {
        if (rec.Start > 0) {
            // End is 1-based and inclusive, so substr(End) starts at the next keyword: replacing
            // FROM (10 to 16) in SELECT a FROM t WHERE x=1 keeps "SELECT a " and "WHERE x=1"
            // around FROM u. A clause starting at position 1 or 2 keeps nothing before it.
            std::string before = rec.Start < 3 ? std::string() : FText.substr(0, static_cast<size_t>(rec.Start - 1));
            std::string after = FText.substr(static_cast<size_t>(rec.End));
            StoreAndParse(before + "\r\n" + text + "\r\n" + after);
        } else {
            InsertClause(index, text);
        }
    } else if (rec.Start > 0) {
        // A bare keyword cuts its clause from start to end; an absent clause leaves the text
        // unchanged.
        StoreAndParse(FText.substr(0, static_cast<size_t>(rec.Start - 1)) + FText.substr(static_cast<size_t>(rec.End)));
    }
}

void TSQLClauseEditor::InsertClause(int index, const std::string& clause) {
    // The clause goes in after the nearest present clause earlier in the table. In SELECT a FROM t
    // ORDER BY b, WHERE lands between FROM and ORDER. For index 0 the loop never runs.
    for (int k = index - 1; k >= 0; --k) {
        const TSQLParseRec& earlier = FTable[static_cast<size_t>(k)];
        if (earlier.End <= 0)
            continue;
        size_t at = static_cast<size_t>(earlier.End);
        StoreAndParse(FText.substr(0, at) + "\r\n" + clause + "\r\n" + FText.substr(at));
        return;
    }
}

// Every line, the last included, gets CR LF.
std::string TSQLClauseEditor::GetClauseText() const {
    std::string result;
    for (const std::string& line : SplitLines(FText))
        result += line + "\r\n";
    return result;
}

}  // namespace brevan
