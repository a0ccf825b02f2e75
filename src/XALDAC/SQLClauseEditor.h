// Finds the top-level clauses of a select (SELECT, FROM, WHERE, GROUP BY,
// HAVING, UNION, PLAN, ORDER, COMPUTE, FOR, INTO) and replaces, inserts or
// deletes one of them. Keywords count only as whole words at parenthesis
// depth 0 outside quotes, followed by white space of any kind.
#pragma once

#include <array>
#include <string>

namespace brevan {

struct TSQLParseRec {
    int Start = 0;  // 1-based; 0 when the clause is absent
    int End = 0;    // 1-based, inclusive; 0 until known
    std::string Keyword;
};

class TSQLClauseEditor {
public:
    static constexpr int KeywordCount = 11;

    TSQLClauseEditor();

    // Parses sql (a second parse of the same text keeps the positions).
    void SetClauseText(const std::string& sql);
    // "KEYWORD body" replaces (or inserts) that clause; the bare keyword
    // deletes it. An unknown keyword changes nothing.
    void SetClause(const std::string& clause);
    // The edited text, every line ended by CR LF.
    std::string GetClauseText() const;

    const TSQLParseRec& Clause(int index) const { return FTable.at(static_cast<size_t>(index)); }
    // The table index of a keyword ("ORDER", "GROUP BY"), -1 if unknown.
    int KeywordIndex(const std::string& keyword) const;

private:
    void Parse();
    void ResetPositions();
    int MatchKeyword(const std::string& upper, size_t position, const std::string& keyword) const;
    void StoreAndParse(const std::string& text);
    void InsertClause(int index, const std::string& clause);

    std::string FText;
    std::string FLastParsed;
    std::array<TSQLParseRec, KeywordCount> FTable;
};

// Clause text longer than 240 characters re-flowed into lines of at most 240
// (breaking after a blank or comma outside parentheses and quotes), each
// ended by CR LF; shorter text is returned as it is.
std::string ReflowClause(const std::string& clause);

}  // namespace brevan
