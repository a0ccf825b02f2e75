// The syntax tree the parser builds: one node shape for every construct.
// The compiler checks it and turns it into executable nodes.
#pragma once

#include "pascal/Errors.h"
#include "pascal/Lexer.h"

#include <memory>
#include <string>
#include <vector>

namespace brevan::pascal {

enum class Ast : uint8_t {
    // expressions
    IntLit, RealLit, StrLit, Nil, Name, SetLit, Range, Unary, Binary, Call, Index, Field,
    // statements
    Block, Assign, CallStmt, If, While, Repeat, For, Case, CaseBranch, With, Try, Goto,
    Labeled, Empty,
    // declarations
    Program, VarDecl, ConstDecl, TypeDecl, LabelDecl, Routine, Param, Uses,
    // types
    TypeName, ArrayType, RecordType, FieldDecl, EnumType, SetType, ProcType,
};

using AstPtr = std::unique_ptr<struct AstNode>;

struct AstNode {
    Ast Kind;
    SourcePos Pos;
    std::string Text;                // name, literal value, operator's routine name
    std::vector<std::string> Names;  // identifier lists (var a, b: ...)
    Tok Op = Tok::Eof;               // operator; parameter mode (KwVar, KwConst, Ident for out)
    uint64_t Int = 0;
    double Real = 0;
    bool Flag = false;               // downto; char literal; call with (); forward; function
    std::vector<AstPtr> Kids;

    AstNode(Ast kind, SourcePos pos) : Kind(kind), Pos(pos) {}
    // Frees the tree below one node at a time: a long chain (a + b + ...)
    // is as deep as it is long.
    ~AstNode() {
        std::vector<AstPtr> pending = std::move(Kids);
        while (!pending.empty()) {
            AstPtr next = std::move(pending.back());
            pending.pop_back();
            if (!next) continue;
            for (AstPtr& k : next->Kids) pending.push_back(std::move(k));
            next->Kids.clear();
        }
    }
    AstNode(const AstNode&) = delete;
    AstNode& operator=(const AstNode&) = delete;
    AstNode* Kid(size_t i) const { return i < Kids.size() ? Kids[i].get() : nullptr; }
};

inline AstPtr MakeAst(Ast kind, SourcePos pos) { return std::make_unique<AstNode>(kind, pos); }

}  // namespace brevan::pascal
