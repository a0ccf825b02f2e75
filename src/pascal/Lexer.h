// Turns program text into tokens. Keywords and identifiers ignore letter
// case; string and character literals side by side join into one token.
#pragma once

#include "pascal/Errors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevan::pascal {

enum class Tok : uint8_t {
    Eof, Ident, IntLit, RealLit, StrLit,
    // symbols
    Plus, Minus, Star, Slash, Eq, NotEq, Less, Greater, LessEq, GreaterEq,
    LParen, RParen, LBracket, RBracket, Dot, DotDot, Comma, Semicolon, Colon, Assign, Caret, At,
    // keywords
    KwAnd, KwArray, KwAs, KwBegin, KwCase, KwConst, KwDiv, KwDo, KwDownto, KwElse, KwEnd, KwExcept,
    KwFinally, KwFor, KwFunction, KwGoto, KwIf, KwImplementation, KwIn, KwInitialization,
    KwFinalization, KwInterface, KwIs, KwLabel, KwMod, KwNil, KwNot, KwOf, KwOr, KwProcedure,
    KwProgram, KwRecord, KwRepeat, KwSet, KwShl, KwShr, KwThen, KwTo, KwTry, KwType, KwUnit,
    KwUntil, KwUses, KwVar, KwWhile, KwWith, KwXor,
};

struct Token {
    Tok Kind = Tok::Eof;
    SourcePos Pos;
    std::string Text;      // identifier as written, or the value of a string literal
    uint64_t Int = 0;      // integer literal
    double Real = 0;       // real literal
    bool IsChar = false;   // string literal of exactly one character
};

// The text of a token kind as messages show it ("';'", "BEGIN").
std::string TokenName(Tok kind);

// All tokens of the text, ending with one Eof token. Raises ECompileError
// ("Comment error", "String error", "Syntax error") at the faulty position.
std::vector<Token> Tokenize(std::string_view text);

}  // namespace brevan::pascal
