/*
 * A recursive-descent parser that turns Pascal script text into an AST of AstNode trees, reading
 * from a token vector built in full at construction. Three entry points share one Parser class:
 * ParseProgram parses a whole program or unit and stores the tree's height in the root's Int.
 * ParseRoutineHeader and ParseTypeText parse a lone header or type and demand that nothing follows
 * it. Each grammar rule is one method that consumes tokens through the cursor p_ and returns a
 * node, and the first syntax error throws ECompileError at the current token's position. Two
 * counters, nesting depth and chained operators, are raised by DepthGuard and Chain and restored
 * as the rules return; together they cap how deep the produced tree can get.
 */
#include "pascal/Parser.h"

#include <algorithm>

namespace brevan::pascal {

namespace {

// Deepest nesting of statements, expressions and types the parser accepts.
constexpr int kMaxDepth = 400;
// Longest path through the tree: nesting plus the operators of the left-
// associative chains (a + b + c) on the way, which are parsed in a loop but
// still make a tree as deep as they are long.
constexpr int kMaxHeight = 2500;

class Parser {
public:
    // The whole text is tokenized up front; the parser only moves an index over the resulting
    // vector.
    explicit Parser(std::string_view text) : toks_(Tokenize(text)) {}

    // program := ['program' ident ';'] ['uses' idents ';'] decls ['begin' stmts 'end'] ['.']
    //          | unit
    AstPtr Program() {
        // A leading 'unit' keyword switches to the unit grammar; anything else is a program with
        // optional header.
        if (Is(Tok::KwUnit)) return Unit();
        auto prog = MakeAst(Ast::Program, Pos());
        if (Accept(Tok::KwProgram)) {
            prog->Text = ExpectIdent();
            Expect(Tok::Semicolon);
        }
        // Program-level declarations come first, and their routines need bodies.
        Declarations(*prog, false);
        auto main = MakeAst(Ast::Block, Pos());
        if (Accept(Tok::KwBegin)) {
            StatementList(*main, Tok::KwEnd);
            Expect(Tok::KwEnd);
            Expect(Tok::Dot);
        } else if (!Is(Tok::Eof)) {
            Fail("'BEGIN' expected");
        }
        // The main block is always pushed as the last kid, after every declaration, even when it
        // holds no statements.
        prog->Kids.push_back(std::move(main));
        return prog;
    }

    // unit := 'unit' ident ';' 'interface' decls 'implementation' decls
    //         ['initialization' stmts | 'begin' stmts] ['finalization' stmts] 'end' '.'
    AstPtr Unit() {
        auto prog = MakeAst(Ast::Program, Pos());
        // Flag true marks the Program node as a unit.
        prog->Flag = true;
        Next();
        prog->Text = ExpectIdent();
        Expect(Tok::Semicolon);
        Expect(Tok::KwInterface);
        // Interface routines are parsed as headers only, so each comes back flagged as bodiless.
        // The implementation part then supplies the bodies.
        Declarations(*prog, true);
        Expect(Tok::KwImplementation);
        Declarations(*prog, false);
        auto main = MakeAst(Ast::Block, Pos());
        if (Accept(Tok::KwInitialization) || Accept(Tok::KwBegin)) StatementList(*main, Tok::KwEnd);
        if (Accept(Tok::KwFinalization)) {
            // The finalization statements are checked for syntax, and the node is then discarded.
            auto ignored = MakeAst(Ast::Block, Pos());
            StatementList(*ignored, Tok::KwEnd);
        }
        Expect(Tok::KwEnd);
        Expect(Tok::Dot);
        prog->Kids.push_back(std::move(main));
        return prog;
    }

    // header := ('procedure'|'function') ident [params] [':' type] [';']
    AstPtr StandaloneHeader() {
        auto r = RoutineHeader();
        // Flag true marks the routine as having no body, the same mark forward declarations get.
        r->Flag = true;
        Accept(Tok::Semicolon);
        // Anything after the header, apart from one optional semicolon, is an error.
        if (!Is(Tok::Eof)) Fail("Syntax error");
        return r;
    }

    // typetext := type [';']
    AstPtr StandaloneType() {
        auto t = Type();
        Accept(Tok::Semicolon);
        if (!Is(Tok::Eof)) Fail("Syntax error");
        return t;
    }

private:
    // ---- token helpers
    const Token& Cur() const { return toks_[p_]; }
    // Looking past the end clamps to the last token, so lookahead near the end never leaves the
    // vector.
    const Token& Peek(size_t n = 1) const { return toks_[std::min(p_ + n, toks_.size() - 1)]; }
    SourcePos Pos() const { return Cur().Pos; }
    bool Is(Tok k) const { return Cur().Kind == k; }
    void Next() {
        // The cursor never moves past the last token, so at the end Cur keeps returning that
        // token.
        if (p_ + 1 < toks_.size()) ++p_;
    }
    bool Accept(Tok k) {
        if (!Is(k)) return false;
        Next();
        return true;
    }
    [[noreturn]] void Fail(const std::string& text) const {
        // At end of input the message is replaced, so every error there reads "Unexpected end of
        // file".
        if (Is(Tok::Eof)) throw ECompileError(Pos(), "Unexpected end of file");
        throw ECompileError(Pos(), text);
    }
    void Expect(Tok k) {
        // The message names the missing token, with a special wording for identifiers.
        if (!Accept(k)) Fail(k == Tok::Ident ? "Identifier expected" : TokenName(k) + " expected");
    }
    std::string ExpectIdent() {
        if (!Is(Tok::Ident)) Fail("Identifier expected");
        std::string s = Cur().Text;
        Next();
        return s;
    }
    // Matches directive words such as FORWARD, OUT and OBJECT, which reach the parser as
    // identifiers. upper must be uppercase: clearing bit 0x20 turns a lowercase letter into
    // uppercase, so "Forward" matches "FORWARD".
    bool IsIdentText(const char* upper) const {
        if (!Is(Tok::Ident)) return false;
        const std::string& t = Cur().Text;
        size_t n = std::char_traits<char>::length(upper);
        if (t.size() != n) return false;
        for (size_t i = 0; i < n; ++i)
            if ((t[i] & ~0x20) != upper[i] && t[i] != upper[i]) return false;
        return true;
    }

    struct DepthGuard {
        // Raises depth_ for the lifetime of the guard and throws once it passes kMaxDepth, then
        // records the new height. The destructor lowers depth_ again, also when a nested rule
        // throws.
        explicit DepthGuard(Parser& p, int add = 1) : p(p), add(add) {
            p.depth_ += add;
            if (p.depth_ > kMaxDepth) throw ECompileError(p.Pos(), "Program nested too deeply");
            p.NoteHeight(p.Pos());
        }
        ~DepthGuard() { p.depth_ -= add; }
        Parser& p;
        int add;
    };

    // One more level on the current path: nesting and chains together.
    void NoteHeight(SourcePos pos) {
        // The height is nesting plus pending chain operators; maxHeight_ keeps the largest value
        // seen for ParseProgram to report.
        int h = depth_ + chains_;
        if (h > kMaxHeight) throw ECompileError(pos, "Program nested too deeply");
        maxHeight_ = std::max(maxHeight_, h);
    }
    // Counts one operator of a chain; Chain restores the count when the chain ends.
    struct Chain {
        // Saves chains_ so that when the loop's expression is finished, sibling expressions start
        // from the same count. In a + b + c, two Links leave chains_ two higher while c is parsed.
        explicit Chain(Parser& p) : p(p), saved(p.chains_) {}
        ~Chain() { p.chains_ = saved; }
        void Link(SourcePos pos) {
            ++p.chains_;
            p.NoteHeight(pos);
        }
        Parser& p;
        int saved;
    };

    // ---- declarations
    // decls := { 'var' vars | 'const' consts | 'type' types | 'label' labels | routine | 'uses' idents ';' }
    void Declarations(AstNode& into, bool interfacePart) {
        // Sections may come in any order and repeat; the loop ends at the first token that cannot
        // start a declaration.
        for (;;) {
            switch (Cur().Kind) {
                case Tok::KwVar: Next(); VarSection(into); break;
                case Tok::KwConst: Next(); ConstSection(into); break;
                case Tok::KwType: Next(); TypeSection(into); break;
                case Tok::KwLabel: Next(); LabelSection(into); break;
                case Tok::KwUses: {
                    Next();
                    // Unit names after 'uses' are checked for syntax but not kept in the tree.
                    IdentList();
                    Expect(Tok::Semicolon);
                    break;
                }
                case Tok::KwProcedure:
                case Tok::KwFunction: into.Kids.push_back(Routine(interfacePart)); break;
                default: return;
            }
        }
    }

    // idents := ident {',' ident}
    std::vector<std::string> IdentList() {
        std::vector<std::string> names{ExpectIdent()};
        while (Accept(Tok::Comma)) names.push_back(ExpectIdent());
        return names;
    }

    // vars := { idents ':' type ';' }
    void VarSection(AstNode& into) {
        // Each section holds at least one declaration and goes on while the next token is an
        // identifier, so the next keyword ends it.
        do {
            auto d = MakeAst(Ast::VarDecl, Pos());
            d->Names = IdentList();
            Expect(Tok::Colon);
            d->Kids.push_back(Type());
            Expect(Tok::Semicolon);
            into.Kids.push_back(std::move(d));
        } while (Is(Tok::Ident));
    }

    // consts := { ident [':' type] '=' expr ';' }
    void ConstSection(AstNode& into) {
        do {
            auto d = MakeAst(Ast::ConstDecl, Pos());
            d->Text = ExpectIdent();
            // ConstDecl keeps the expression in Kids[0] and the optional type in Kids[1], which
            // stays null when no type is given.
            AstPtr type;
            if (Accept(Tok::Colon)) type = Type();
            Expect(Tok::Eq);
            d->Kids.push_back(Expression());
            d->Kids.push_back(std::move(type));
            Expect(Tok::Semicolon);
            into.Kids.push_back(std::move(d));
        } while (Is(Tok::Ident));
    }

    // types := { ident '=' type ';' }
    void TypeSection(AstNode& into) {
        do {
            auto d = MakeAst(Ast::TypeDecl, Pos());
            d->Text = ExpectIdent();
            Expect(Tok::Eq);
            d->Kids.push_back(Type());
            Expect(Tok::Semicolon);
            into.Kids.push_back(std::move(d));
        } while (Is(Tok::Ident));
    }

    // labels := (ident | integer) {',' (ident | integer)} ';'
    void LabelSection(AstNode& into) {
        // All names of one label section go into a single LabelDecl node.
        auto d = MakeAst(Ast::LabelDecl, Pos());
        do {
            d->Names.push_back(LabelName());
        } while (Accept(Tok::Comma));
        Expect(Tok::Semicolon);
        into.Kids.push_back(std::move(d));
    }

    // label := ident | integer
    std::string LabelName() {
        if (Is(Tok::IntLit)) {
            // Integer labels are stored as decimal text, so 010 and 10 name the same label.
            std::string s = std::to_string(Cur().Int);
            Next();
            return s;
        }
        return ExpectIdent();
    }

    // routine := header ';' ('forward' ';' | {'var' vars | 'label' labels} 'begin' stmts 'end' ';')
    AstPtr Routine(bool headerOnly) {
        auto r = RoutineHeader();
        Expect(Tok::Semicolon);
        // A forward declaration keeps only its header and is flagged bodiless.
        if (IsIdentText("FORWARD")) {
            Next();
            Expect(Tok::Semicolon);
            r->Flag = true;
            return r;
        }
        // In an interface part the header ends the routine, without looking for a body.
        if (headerOnly) {
            r->Flag = true;
            return r;
        }
        // Before a routine body only var and label sections are accepted; const, type and nested
        // routines are not.
        for (;;) {
            if (Accept(Tok::KwVar)) VarSection(*r);
            else if (Accept(Tok::KwLabel)) LabelSection(*r);
            else break;
        }
        auto body = MakeAst(Ast::Block, Pos());
        Expect(Tok::KwBegin);
        StatementList(*body, Tok::KwEnd);
        Expect(Tok::KwEnd);
        Expect(Tok::Semicolon);
        r->Kids.push_back(std::move(body));
        return r;
    }

    // header := ('procedure' | 'function') ident [params] [':' type]
    AstPtr RoutineHeader() {
        auto r = MakeAst(Ast::Routine, Pos());
        bool isFunction = Is(Tok::KwFunction);
        Next();
        r->Text = ExpectIdent();
        r->Kids.push_back(Signature(isFunction));
        return r;
    }

    // signature := ['(' [param {';' param}] ')'] [':' type]   (':' type for functions)
    // param := ['var' | 'const' | 'out'] idents [':' type]
    AstPtr Signature(bool isFunction) {
        auto sig = MakeAst(Ast::ProcType, Pos());
        sig->Flag = isFunction;
        // Kids[0] is reserved for the return type, null for procedures; parameters follow from
        // Kids[1].
        sig->Kids.emplace_back();
        if (Accept(Tok::LParen)) {
            if (!Is(Tok::RParen)) {
                do {
                    auto prm = MakeAst(Ast::Param, Pos());
                    if (Accept(Tok::KwVar)) prm->Op = Tok::KwVar;
                    else if (Accept(Tok::KwConst)) prm->Op = Tok::KwConst;
                    else if (IsIdentText("OUT") && Peek().Kind == Tok::Ident) {
                        Next();
                        prm->Op = Tok::Ident;
                    }
                    prm->Names = IdentList();
                    if (Accept(Tok::Colon)) prm->Kids.push_back(Type());
                    else prm->Kids.emplace_back();
                    sig->Kids.push_back(std::move(prm));
                } while (Accept(Tok::Semicolon));
            }
            Expect(Tok::RParen);
        }
        if (isFunction) {
            Expect(Tok::Colon);
            sig->Kids[0] = Type();
        }
        return sig;
    }

    // type := ident | 'array' ['[' expr '..' expr {',' expr '..' expr} ']'] 'of' type
    //       | 'record' {idents ':' type ';'} 'end' | '(' idents ')' | 'set' 'of' type
    //       | ('procedure' | 'function') signature ['of' 'object']
    AstPtr Type() {
        DepthGuard guard(*this);
        SourcePos pos = Pos();
        switch (Cur().Kind) {
            case Tok::Ident: {
                auto t = MakeAst(Ast::TypeName, pos);
                t->Text = Cur().Text;
                Next();
                return t;
            }
            case Tok::KwArray: {
                Next();
                // Without brackets this is an open array. "array of const" is stored as a TypeName
                // with the text "const".
                if (!Accept(Tok::LBracket)) {
                    Expect(Tok::KwOf);
                    auto t = MakeAst(Ast::ArrayType, pos);
                    if (Accept(Tok::KwConst)) {
                        auto c = MakeAst(Ast::TypeName, pos);
                        c->Text = "const";
                        t->Kids.push_back(std::move(c));
                    } else {
                        t->Kids.push_back(Type());
                    }
                    return t;
                }
                // array[a..b, c..d] of T is array[a..b] of array[c..d] of T
                std::vector<std::pair<AstPtr, AstPtr>> bounds;
                do {
                    auto lo = Expression();
                    Expect(Tok::DotDot);
                    auto hi = Expression();
                    bounds.emplace_back(std::move(lo), std::move(hi));
                } while (Accept(Tok::Comma));
                Expect(Tok::RBracket);
                Expect(Tok::KwOf);
                AstPtr elem = Type();
                // Nodes are built from the last bound range outward. array[1..2, 3..4] of T
                // becomes an ArrayType over 1..2 whose element is the ArrayType over 3..4 of T,
                // with kids in the order element, low, high.
                for (size_t i = bounds.size(); i-- > 0;) {
                    auto t = MakeAst(Ast::ArrayType, pos);
                    t->Kids.push_back(std::move(elem));
                    t->Kids.push_back(std::move(bounds[i].first));
                    t->Kids.push_back(std::move(bounds[i].second));
                    elem = std::move(t);
                }
                return elem;
            }
            case Tok::KwRecord: {
                Next();
                auto t = MakeAst(Ast::RecordType, pos);
                // Fields are parsed until a non-identifier; the semicolon after the last field may
                // be left out.
                while (Is(Tok::Ident)) {
                    auto f = MakeAst(Ast::FieldDecl, Pos());
                    f->Names = IdentList();
                    Expect(Tok::Colon);
                    f->Kids.push_back(Type());
                    t->Kids.push_back(std::move(f));
                    if (!Accept(Tok::Semicolon)) break;
                }
                Expect(Tok::KwEnd);
                return t;
            }
            case Tok::LParen: {
                Next();
                auto t = MakeAst(Ast::EnumType, pos);
                t->Names = IdentList();
                Expect(Tok::RParen);
                return t;
            }
            case Tok::KwSet: {
                Next();
                Expect(Tok::KwOf);
                auto t = MakeAst(Ast::SetType, pos);
                t->Kids.push_back(Type());
                return t;
            }
            case Tok::KwProcedure:
            case Tok::KwFunction: {
                bool isFunction = Is(Tok::KwFunction);
                Next();
                auto t = Signature(isFunction);
                // 'of object' is accepted and dropped, leaving the same ProcType node as a plain
                // routine type.
                if (Accept(Tok::KwOf)) {
                    if (!IsIdentText("OBJECT")) Fail("Syntax error");
                    Next();
                }
                return t;
            }
            default: Fail("Identifier expected");
        }
    }

    // ---- statements
    // stmts := stmt {';' stmt}   (ends before the closing token)
    void StatementList(AstNode& into, Tok close, Tok close2 = Tok::Eof, Tok close3 = Tok::Eof) {
        for (;;) {
            into.Kids.push_back(Statement());
            if (Accept(Tok::Semicolon)) continue;
            // Eof in close2 or close3 means that slot is unused. Otherwise a statement must be
            // followed by a semicolon or one of the closing tokens.
            if (Is(close) || (close2 != Tok::Eof && Is(close2)) || (close3 != Tok::Eof && Is(close3))) return;
            Fail(std::string("Semicolon (';') expected"));
        }
    }

    // stmt := [label ':'] (block | if | while | repeat | for | case | with | try | goto
    //         | designator [':=' expr] | <empty>)
    AstPtr Statement() {
        DepthGuard guard(*this);
        SourcePos pos = Pos();
        // An identifier or integer followed by ':' is a label, since an assignment would show ':='
        // instead.
        if ((Is(Tok::Ident) || Is(Tok::IntLit)) && Peek().Kind == Tok::Colon) {
            auto l = MakeAst(Ast::Labeled, pos);
            l->Text = LabelName();
            // Skips the colon after the label.
            Next();
            l->Kids.push_back(Statement());
            return l;
        }
        switch (Cur().Kind) {
            case Tok::KwBegin: {
                Next();
                auto b = MakeAst(Ast::Block, pos);
                StatementList(*b, Tok::KwEnd);
                Expect(Tok::KwEnd);
                return b;
            }
            case Tok::KwIf: return IfStatement();
            case Tok::KwWhile: {
                Next();
                auto w = MakeAst(Ast::While, pos);
                w->Kids.push_back(Expression());
                Expect(Tok::KwDo);
                w->Kids.push_back(Statement());
                return w;
            }
            case Tok::KwRepeat: {
                Next();
                auto r = MakeAst(Ast::Repeat, pos);
                auto body = MakeAst(Ast::Block, pos);
                StatementList(*body, Tok::KwUntil);
                Expect(Tok::KwUntil);
                r->Kids.push_back(std::move(body));
                r->Kids.push_back(Expression());
                return r;
            }
            case Tok::KwFor: return ForStatement();
            case Tok::KwCase: return CaseStatement();
            case Tok::KwWith: {
                Next();
                auto w = MakeAst(Ast::With, pos);
                do {
                    w->Kids.push_back(Expression());
                } while (Accept(Tok::Comma));
                Expect(Tok::KwDo);
                w->Kids.push_back(Statement());
                return w;
            }
            case Tok::KwTry: return TryStatement();
            case Tok::KwGoto: {
                Next();
                auto g = MakeAst(Ast::Goto, pos);
                g->Text = LabelName();
                return g;
            }
            case Tok::Semicolon:
            case Tok::KwEnd:
            case Tok::KwUntil:
            case Tok::KwElse:
            case Tok::KwExcept:
            case Tok::KwFinally:
                // On a closing token the statement is empty and nothing is consumed, which lets
                // "begin end" and trailing semicolons through.
                return MakeAst(Ast::Empty, pos);
            case Tok::Ident:
            case Tok::LParen: {
                auto target = Designator();
                if (Is(Tok::Assign)) {
                    auto a = MakeAst(Ast::Assign, Pos());
                    // The Assign node is made at the ':=' token, then moved to where the statement
                    // started.
                    a->Pos = pos;
                    Next();
                    a->Kids.push_back(std::move(target));
                    a->Kids.push_back(Expression());
                    return a;
                }
                // A designator with no ':=' becomes a call statement, with or without parentheses.
                auto c = MakeAst(Ast::CallStmt, pos);
                c->Kids.push_back(std::move(target));
                return c;
            }
            default: Fail("Syntax error");
        }
    }

    // if := 'if' expr 'then' stmt ['else' stmt]
    AstPtr IfStatement() {
        auto n = MakeAst(Ast::If, Pos());
        Next();
        n->Kids.push_back(Expression());
        Expect(Tok::KwThen);
        n->Kids.push_back(Statement());
        // A nested if has already taken any 'else' before the outer one checks, so else binds to
        // the nearest if.
        if (Accept(Tok::KwElse)) n->Kids.push_back(Statement());
        return n;
    }

    // for := 'for' ident ':=' expr ('to' | 'downto') expr 'do' stmt
    AstPtr ForStatement() {
        auto n = MakeAst(Ast::For, Pos());
        Next();
        auto var = MakeAst(Ast::Name, Pos());
        var->Text = ExpectIdent();
        n->Kids.push_back(std::move(var));
        Expect(Tok::Assign);
        n->Kids.push_back(Expression());
        // Flag true means downto; otherwise 'to' is required.
        if (Accept(Tok::KwDownto)) n->Flag = true;
        else Expect(Tok::KwTo);
        n->Kids.push_back(Expression());
        Expect(Tok::KwDo);
        n->Kids.push_back(Statement());
        return n;
    }

    // case := 'case' expr 'of' {labels ':' stmt ';'} ['else' stmts] 'end'
    // labels := expr ['..' expr] {',' expr ['..' expr]}
    AstPtr CaseStatement() {
        auto n = MakeAst(Ast::Case, Pos());
        Next();
        n->Kids.push_back(Expression());
        // Kids[1] is reserved for the else block and stays null without one; branches follow from
        // Kids[2].
        n->Kids.emplace_back();
        Expect(Tok::KwOf);
        while (!Is(Tok::KwElse) && !Is(Tok::KwEnd)) {
            auto b = MakeAst(Ast::CaseBranch, Pos());
            // Each branch keeps its statement in Kids[0], with its labels and ranges after it.
            b->Kids.emplace_back();
            do {
                auto lo = Expression();
                if (Is(Tok::DotDot)) {
                    auto r = MakeAst(Ast::Range, Pos());
                    Next();
                    r->Kids.push_back(std::move(lo));
                    r->Kids.push_back(Expression());
                    lo = std::move(r);
                }
                b->Kids.push_back(std::move(lo));
            } while (Accept(Tok::Comma));
            Expect(Tok::Colon);
            b->Kids[0] = Statement();
            n->Kids.push_back(std::move(b));
            // The semicolon after the last branch is optional; without it the branch list ends.
            if (!Accept(Tok::Semicolon)) break;
        }
        if (Accept(Tok::KwElse)) {
            auto e = MakeAst(Ast::Block, Pos());
            StatementList(*e, Tok::KwEnd);
            n->Kids[1] = std::move(e);
        }
        Expect(Tok::KwEnd);
        return n;
    }

    // try := 'try' stmts ('except' stmts ['finally' stmts] | 'finally' stmts ['except' stmts]) 'end'
    AstPtr TryStatement() {
        auto n = MakeAst(Ast::Try, Pos());
        Next();
        auto body = MakeAst(Ast::Block, Pos());
        // The protected body stops at whichever of except or finally comes first.
        StatementList(*body, Tok::KwExcept, Tok::KwFinally);
        n->Kids.push_back(std::move(body));
        n->Kids.emplace_back();
        n->Kids.emplace_back();
        bool any = false;
        // Two passes accept except and finally in either order, each at most once. Kids[1] holds
        // except and Kids[2] finally. Flag marks a finally block parsed before any except, as in
        // try..finally..except..end.
        for (int part = 0; part < 2; ++part) {
            if (Is(Tok::KwExcept) && !n->Kids[1]) {
                auto e = MakeAst(Ast::Block, Pos());
                Next();
                StatementList(*e, Tok::KwEnd, Tok::KwFinally);
                n->Kids[1] = std::move(e);
                any = true;
            } else if (Is(Tok::KwFinally) && !n->Kids[2]) {
                auto f = MakeAst(Ast::Block, Pos());
                Next();
                StatementList(*f, Tok::KwEnd, Tok::KwExcept);
                n->Kids[2] = std::move(f);
                if (!n->Kids[1]) n->Flag = true;
                any = true;
            }
        }
        // A try with neither section is rejected.
        if (!any) Fail("'EXCEPT' expected");
        Expect(Tok::KwEnd);
        return n;
    }

    // ---- expressions
    static bool IsRelOp(Tok k) {
        return k == Tok::Eq || k == Tok::NotEq || k == Tok::Less || k == Tok::Greater || k == Tok::LessEq ||
               k == Tok::GreaterEq || k == Tok::KwIn || k == Tok::KwIs;
    }
    static bool IsAddOp(Tok k) { return k == Tok::Plus || k == Tok::Minus || k == Tok::KwOr || k == Tok::KwXor; }
    static bool IsMulOp(Tok k) {
        return k == Tok::Star || k == Tok::Slash || k == Tok::KwDiv || k == Tok::KwMod || k == Tok::KwAnd ||
               k == Tok::KwShl || k == Tok::KwShr || k == Tok::KwAs;
    }

    AstPtr Binary(Tok op, SourcePos pos, AstPtr l, AstPtr r) {
        auto b = MakeAst(Ast::Binary, pos);
        b->Op = op;
        b->Kids.push_back(std::move(l));
        b->Kids.push_back(std::move(r));
        return b;
    }

    // expr := simple [relop simple]
    AstPtr Expression() {
        DepthGuard guard(*this);
        auto l = Simple();
        // At most one relational operator is taken, so in a < b < c the second '<' is left for the
        // caller, which rejects it.
        if (IsRelOp(Cur().Kind)) {
            SourcePos pos = Pos();
            Tok op = Cur().Kind;
            Next();
            l = Binary(op, pos, std::move(l), Simple());
        }
        return l;
    }

    // simple := term {addop term}
    AstPtr Simple() {
        auto l = Term();
        Chain chain(*this);
        while (IsAddOp(Cur().Kind)) {
            SourcePos pos = Pos();
            Tok op = Cur().Kind;
            Next();
            // The link is counted before the right operand is parsed, so the check covers the tree
            // height that operand ends up at.
            chain.Link(pos);
            // Left-associative: a - b - c builds (a - b) - c, which deepens the left spine by one
            // per operator.
            l = Binary(op, pos, std::move(l), Term());
        }
        return l;
    }

    // term := factor {mulop factor}
    AstPtr Term() {
        auto l = Factor();
        Chain chain(*this);
        while (IsMulOp(Cur().Kind)) {
            SourcePos pos = Pos();
            Tok op = Cur().Kind;
            Next();
            chain.Link(pos);
            l = Binary(op, pos, std::move(l), Factor());
        }
        return l;
    }

    // factor := number | string | 'nil' | '[' [elem {',' elem}] ']' | 'not' factor
    //         | ('-' | '+') factor | '@' designator | designator
    AstPtr Factor() {
        // Unary operators recurse into Factor, so each one counts as a level of nesting.
        DepthGuard guard(*this);
        SourcePos pos = Pos();
        const Token& t = Cur();
        switch (t.Kind) {
            case Tok::IntLit: {
                auto n = MakeAst(Ast::IntLit, pos);
                n->Int = t.Int;
                Next();
                return n;
            }
            case Tok::RealLit: {
                auto n = MakeAst(Ast::RealLit, pos);
                n->Real = t.Real;
                Next();
                return n;
            }
            case Tok::StrLit: {
                auto n = MakeAst(Ast::StrLit, pos);
                n->Text = t.Text;
                // Flag records whether the literal was a character literal.
                n->Flag = t.IsChar;
                Next();
                return n;
            }
            case Tok::KwNil: Next(); return MakeAst(Ast::Nil, pos);
            case Tok::LBracket: {
                Next();
                auto n = MakeAst(Ast::SetLit, pos);
                if (!Is(Tok::RBracket)) {
                    do {
                        auto e = Expression();
                        if (Is(Tok::DotDot)) {
                            auto r = MakeAst(Ast::Range, Pos());
                            Next();
                            r->Kids.push_back(std::move(e));
                            r->Kids.push_back(Expression());
                            e = std::move(r);
                        }
                        n->Kids.push_back(std::move(e));
                    } while (Accept(Tok::Comma));
                }
                Expect(Tok::RBracket);
                return n;
            }
            case Tok::KwNot:
            case Tok::Minus:
            case Tok::Plus: {
                auto n = MakeAst(Ast::Unary, pos);
                n->Op = t.Kind;
                Next();
                n->Kids.push_back(Factor());
                return n;
            }
            // '@' produces no node of its own; the designator is returned as it is.
            case Tok::At: Next(); return Designator();
            case Tok::Ident:
            // A '(' here starts a parenthesized expression, which Designator parses and may then
            // select from.
            case Tok::LParen: return Designator();
            default: Fail("Syntax error");
        }
    }

    // designator := (ident | '(' expr ')') {'.' ident | '[' expr {',' expr} ']' | '(' [args] ')' | '^'}
    AstPtr Designator() {
        DepthGuard guard(*this);
        AstPtr d;
        if (Accept(Tok::LParen)) {
            d = Expression();
            Expect(Tok::RParen);
        } else {
            d = MakeAst(Ast::Name, Pos());
            d->Text = ExpectIdent();
        }
        // selectors are compiled by recursion: they count as nesting
        Chain chain(*this);
        int links = 0;
        for (;;) {
            SourcePos pos = Pos();
            if (Is(Tok::Dot) || Is(Tok::LBracket) || Is(Tok::LParen)) {
                // Selectors are also limited, together with the current depth, by the nesting cap.
                if (++links + depth_ > kMaxDepth) throw ECompileError(pos, "Program nested too deeply");
                chain.Link(pos);
            }
            if (Accept(Tok::Dot)) {
                auto f = MakeAst(Ast::Field, pos);
                f->Text = ExpectIdent();
                f->Kids.push_back(std::move(d));
                d = std::move(f);
            } else if (Accept(Tok::LBracket)) {
                auto ix = MakeAst(Ast::Index, pos);
                ix->Kids.push_back(std::move(d));
                do {
                    ix->Kids.push_back(Expression());
                } while (Accept(Tok::Comma));
                Expect(Tok::RBracket);
                d = std::move(ix);
            } else if (Accept(Tok::LParen)) {
                auto c = MakeAst(Ast::Call, pos);
                // Flag marks a call written with parentheses, as opposed to a bare Name.
                c->Flag = true;
                c->Kids.push_back(std::move(d));
                if (!Is(Tok::RParen)) {
                    do {
                        c->Kids.push_back(Expression());
                    } while (Accept(Tok::Comma));
                }
                Expect(Tok::RParen);
                d = std::move(c);
            } else if (Accept(Tok::Caret)) {
                // '^' is consumed and adds no node.
                continue;
            } else {
                return d;
            }
        }
    }

    std::vector<Token> toks_;
    size_t p_ = 0;
    int depth_ = 0;
    int chains_ = 0;

public:
    // Highest height recorded during the parse; ParseProgram copies it into the root.
    int maxHeight_ = 0;
};

}  // namespace

AstPtr ParseProgram(std::string_view text) {
    Parser parser(text);
    AstPtr root = parser.Program();
    // The root's Int carries the tree height measured while parsing.
    root->Int = static_cast<uint64_t>(parser.maxHeight_);
    return root;
}
AstPtr ParseRoutineHeader(std::string_view text) { return Parser(text).StandaloneHeader(); }
AstPtr ParseTypeText(std::string_view text) { return Parser(text).StandaloneType(); }

}  // namespace brevan::pascal
