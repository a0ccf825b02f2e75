/*
 * The scanner turns program text into a token vector that always ends with an Eof token. Scanner
 * walks a string_view by byte position and tracks the row and the offset where the current line
 * starts, so each token gets a row and a 1-based byte column. Before every token it skips blanks
 * and the three comment forms, and the first character then picks the scan: identifier or keyword,
 * decimal number, $ hex number, quoted or # string, or symbol. Scanning ends after "end.", even if
 * text remains. Faults throw ECompileError at the position where the token or comment began.
 */
#include "pascal/Lexer.h"
#include "pascal/ScriptText.h"

#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace brevan::pascal {

namespace {

// Keys are uppercase and identifiers are uppercased before lookup, so keywords match in any case.
const std::unordered_map<std::string, Tok>& Keywords() {
    static const std::unordered_map<std::string, Tok> table = {
        {"AND", Tok::KwAnd}, {"ARRAY", Tok::KwArray}, {"AS", Tok::KwAs}, {"BEGIN", Tok::KwBegin},
        {"CASE", Tok::KwCase}, {"CONST", Tok::KwConst}, {"DIV", Tok::KwDiv}, {"DO", Tok::KwDo},
        {"DOWNTO", Tok::KwDownto}, {"ELSE", Tok::KwElse}, {"END", Tok::KwEnd},
        {"EXCEPT", Tok::KwExcept}, {"FINALLY", Tok::KwFinally}, {"FOR", Tok::KwFor},
        {"FUNCTION", Tok::KwFunction}, {"GOTO", Tok::KwGoto}, {"IF", Tok::KwIf},
        {"IMPLEMENTATION", Tok::KwImplementation}, {"IN", Tok::KwIn},
        {"INITIALIZATION", Tok::KwInitialization}, {"FINALIZATION", Tok::KwFinalization},
        {"INTERFACE", Tok::KwInterface}, {"IS", Tok::KwIs}, {"LABEL", Tok::KwLabel},
        {"MOD", Tok::KwMod}, {"NIL", Tok::KwNil}, {"NOT", Tok::KwNot}, {"OF", Tok::KwOf},
        {"OR", Tok::KwOr}, {"PROCEDURE", Tok::KwProcedure}, {"PROGRAM", Tok::KwProgram},
        {"RECORD", Tok::KwRecord}, {"REPEAT", Tok::KwRepeat}, {"SET", Tok::KwSet},
        {"SHL", Tok::KwShl}, {"SHR", Tok::KwShr}, {"THEN", Tok::KwThen}, {"TO", Tok::KwTo},
        {"TRY", Tok::KwTry}, {"TYPE", Tok::KwType}, {"UNIT", Tok::KwUnit}, {"UNTIL", Tok::KwUntil},
        {"USES", Tok::KwUses}, {"VAR", Tok::KwVar}, {"WHILE", Tok::KwWhile}, {"WITH", Tok::KwWith},
        {"XOR", Tok::KwXor},
    };
    return table;
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller must pass a hex digit; OR-ing 0x20 lowercases a letter, so 'F' (0x46) becomes 'f'
// (0x66) and yields 15.
int HexValue(char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

class Scanner {
public:
    // lineStart_ moves past the mark too, so the first real character is still column 1.
    explicit Scanner(std::string_view text) : s_(text) {
        // a UTF-8 byte-order mark is not part of the program
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = lineStart_ = 3;
    }

    std::vector<Token> Run() {
        std::vector<Token> out;
        for (;;) {
            SkipBlanksAndComments();
            Token t;
            t.Pos = Here();
            // The Eof token carries the position just past the last blank or comment.
            if (p_ >= s_.size()) {
                out.push_back(std::move(t));
                return out;
            }
            ScanToken(t);
            out.push_back(std::move(t));
            // "end." closes the program: whatever follows is not read
            size_t n = out.size();
            if (n >= 2 && out[n - 1].Kind == Tok::Dot && out[n - 2].Kind == Tok::KwEnd) {
                Token eof;
                eof.Pos = Here();
                out.push_back(std::move(eof));
                return out;
            }
        }
    }

private:
    // Columns count bytes, not characters: with the line starting at offset 10 and p_ at 13, the
    // column is 4.
    SourcePos Here() const { return {row_, static_cast<int>(p_ - lineStart_) + 1}; }
    // Reading past the end yields '\0', which lets lookahead tests skip bounds checks.
    char At(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

    void NewLineAt(size_t i) {
        ++row_;
        lineStart_ = i + 1;
    }

    void SkipBlanksAndComments() {
        while (p_ < s_.size()) {
            char c = s_[p_];
            // Only '\n' advances the row, so a lone carriage return never starts a new line.
            if (c == '\n') {
                NewLineAt(p_);
                ++p_;
            } else if (IsBlankByte(c)) {
                ++p_;
            } else if (c == '{') {
                SkipComment(1, "}");
            } else if (c == '(' && At(p_ + 1) == '*') {
                SkipComment(2, "*)");
            } else if (c == '/' && At(p_ + 1) == '/') {
                while (p_ < s_.size() && s_[p_] != '\n') ++p_;
            } else {
                return;
            }
        }
    }

    // Comments do not nest: the first closing sequence ends them. Newlines inside still advance
    // the row, and an unclosed comment is reported at its opening.
    void SkipComment(size_t openLen, std::string_view close) {
        SourcePos start = Here();
        p_ += openLen;
        for (;;) {
            if (p_ >= s_.size()) throw ECompileError(start, "Comment error");
            if (s_.compare(p_, close.size(), close) == 0) {
                p_ += close.size();
                return;
            }
            if (s_[p_] == '\n') NewLineAt(p_);
            ++p_;
        }
    }

    void ScanToken(Token& t) {
        char c = s_[p_];
        // A digit cannot begin an identifier, but digits may follow the first character.
        if (IsIdentStart(c)) return ScanIdent(t);
        if (IsDigit(c)) return ScanNumber(t);
        if (c == '$') return ScanHex(t);
        if (c == '\'' || c == '#') return ScanString(t);
        ScanSymbol(t);
    }

    void ScanIdent(Token& t) {
        size_t start = p_;
        while (p_ < s_.size() && (IsIdentStart(s_[p_]) || IsDigit(s_[p_]))) ++p_;
        t.Text.assign(s_.substr(start, p_ - start));
        auto it = Keywords().find(UpperCase(t.Text));
        t.Kind = it == Keywords().end() ? Tok::Ident : it->second;
    }

    void ScanHex(Token& t) {
        SourcePos pos = Here();
        ++p_;
        // A bare '$' with no hex digit after it is a syntax error.
        if (!IsHex(At(p_))) throw ECompileError(pos, "Syntax error");
        uint64_t v = 0;
        while (IsHex(At(p_))) {
            // If the top four bits are already set, one more digit would overflow, so at most 16
            // significant hex digits fit.
            if (v >> 60) throw ECompileError(pos, "Syntax error");
            v = v * 16 + HexValue(s_[p_++]);
        }
        t.Kind = Tok::IntLit;
        t.Int = v;
    }

    void ScanNumber(Token& t) {
        SourcePos pos = Here();
        size_t start = p_;
        while (IsDigit(At(p_))) ++p_;
        bool real = false;
        // A dot counts only when a digit follows, so "1..5" scans as 1, DotDot, 5.
        if (At(p_) == '.' && IsDigit(At(p_ + 1))) {
            real = true;
            ++p_;
            while (IsDigit(At(p_))) ++p_;
        }
        // An exponent needs a digit after 'e' or after its sign, so "2e" stays the integer 2
        // followed by the identifier e.
        if ((At(p_) == 'e' || At(p_) == 'E') &&
            (IsDigit(At(p_ + 1)) || ((At(p_ + 1) == '+' || At(p_ + 1) == '-') && IsDigit(At(p_ + 2))))) {
            real = true;
            // This skips the 'e' and either the sign or the first digit; the loop then reads the
            // remaining digits.
            p_ += 2;
            while (IsDigit(At(p_))) ++p_;
        }
        std::string text(s_.substr(start, p_ - start));
        if (real) {
            t.Kind = Tok::RealLit;
            // the program's own number syntax, whatever the locale says
            if (!TryStrToFloat(text, t.Real, CFormats())) throw ECompileError(pos, "Syntax error");
            return;
        }
        uint64_t v = 0;
        for (char d : text) {
            uint64_t next = v * 10 + static_cast<uint64_t>(d - '0');
            // The first test catches overflow in the multiply and the second catches a wrap in the
            // add, so 18446744073709551615 is the largest literal accepted.
            if (v > UINT64_MAX / 10 || next < v) throw ECompileError(pos, "Syntax error");
            v = next;
        }
        t.Kind = Tok::IntLit;
        t.Int = v;
    }

    // 'abc' and #65 / #$41 pieces, joined while they follow each other.
    void ScanString(Token& t) {
        t.Kind = Tok::StrLit;
        // Adjacent pieces join into one token, so 'ab'#13#10'c' is a single string, while a blank
        // between pieces starts a new token.
        while (p_ < s_.size() && (s_[p_] == '\'' || s_[p_] == '#')) {
            if (s_[p_] == '#') {
                SourcePos pos = Here();
                ++p_;
                uint64_t code = 0;
                bool any = false;
                if (At(p_) == '$') {
                    ++p_;
                    // Digits stop being read once code reaches 0x110000, so a long run cannot
                    // overflow the 64-bit value.
                    while (IsHex(At(p_)) && code < 0x110000) { code = code * 16 + HexValue(s_[p_++]); any = true; }
                } else {
                    while (IsDigit(At(p_)) && code < 0x110000) { code = code * 10 + (s_[p_++] - '0'); any = true; }
                }
                if (!any || !IsCodePoint(static_cast<int64_t>(code))) throw ECompileError(pos, "Syntax error");
                // Codes are characters, written in UTF-8; 128..159 mean the
                // Windows-1252 characters of those numbers, as scripts written
                // for single-byte text expect (#128 is the euro sign).
                if (code < 256) code = Cp1252Char(static_cast<unsigned char>(code));
                AppendChar(t.Text, static_cast<int64_t>(code));
                continue;
            }
            SourcePos pos = Here();
            ++p_;
            for (;;) {
                // A quoted piece cannot cross a line end; an unclosed one is reported at its
                // opening quote.
                if (p_ >= s_.size() || s_[p_] == '\n' || s_[p_] == '\r') throw ECompileError(pos, "String error");
                if (s_[p_] == '\'') {
                    // A doubled quote inside a piece stands for one quote character.
                    if (At(p_ + 1) == '\'') {
                        t.Text.push_back('\'');
                        p_ += 2;
                        continue;
                    }
                    ++p_;
                    break;
                }
                t.Text.push_back(s_[p_++]);
            }
        }
        size_t len = 0;
        // IsChar is set when the text decodes to exactly one character: 'A' and #65 are chars,
        // while '' and 'ab' are not.
        t.IsChar = !t.Text.empty() && (DecodeChar(t.Text, 0, len), len == t.Text.size());
    }

    void ScanSymbol(Token& t) {
        char c = s_[p_];
        char n = At(p_ + 1);
        auto two = [&](Tok k) { t.Kind = k; p_ += 2; };
        auto one = [&](Tok k) { t.Kind = k; p_ += 1; };
        switch (c) {
            case '+': return one(Tok::Plus);
            case '-': return one(Tok::Minus);
            case '*': return one(Tok::Star);
            case '/': return one(Tok::Slash);
            case '=': return one(Tok::Eq);
            case '<':
                if (n == '>') return two(Tok::NotEq);
                if (n == '=') return two(Tok::LessEq);
                return one(Tok::Less);
            case '>':
                if (n == '=') return two(Tok::GreaterEq);
                return one(Tok::Greater);
            case '(': return one(Tok::LParen);
            case ')': return one(Tok::RParen);
            case '[': return one(Tok::LBracket);
            case ']': return one(Tok::RBracket);
            case '.':
                if (n == '.') return two(Tok::DotDot);
                return one(Tok::Dot);
            case ',': return one(Tok::Comma);
            case ';': return one(Tok::Semicolon);
            case ':':
                if (n == '=') return two(Tok::Assign);
                return one(Tok::Colon);
            case '^': return one(Tok::Caret);
            case '@': return one(Tok::At);
            // Any other character is rejected at its own position.
            default: throw ECompileError(Here(), "Syntax error");
        }
    }

    std::string_view s_;
    size_t p_ = 0;
    size_t lineStart_ = 0;
    int row_ = 1;
};

}  // namespace

// These are the names used in parser messages; every kind not listed is called "token".
std::string TokenName(Tok kind) {
    switch (kind) {
        case Tok::Eof: return "end of file";
        case Tok::Ident: return "Identifier";
        case Tok::IntLit: case Tok::RealLit: return "number";
        case Tok::StrLit: return "string";
        case Tok::Semicolon: return "Semicolon (';')";
        case Tok::Colon: return "colon (':')";
        case Tok::Comma: return "comma (',')";
        case Tok::Dot: return "period ('.')";
        case Tok::Assign: return "assignment (':=')";
        case Tok::LParen: return "'('";
        case Tok::RParen: return "closing parenthesis (')')";
        case Tok::LBracket: return "'['";
        case Tok::RBracket: return "closing square bracket (']')";
        case Tok::Eq: return "is ('=')";
        case Tok::DotDot: return "'..'";
        case Tok::KwBegin: return "'BEGIN'";
        case Tok::KwEnd: return "'END'";
        case Tok::KwOf: return "'OF'";
        case Tok::KwThen: return "'THEN'";
        case Tok::KwDo: return "'DO'";
        case Tok::KwTo: return "'TO'";
        case Tok::KwUntil: return "'UNTIL'";
        case Tok::KwInterface: return "'INTERFACE'";
        case Tok::KwImplementation: return "'IMPLEMENTATION'";
        default: return "token";
    }
}

std::vector<Token> Tokenize(std::string_view text) { return Scanner(text).Run(); }

}  // namespace brevan::pascal
