// Checks a syntax tree and turns it into executable nodes: names resolve
// to slots, routines and constants; every operator is chosen by the types
// of its operands; assignments and arguments get their conversions.
#pragma once

#include "pascal/Ast.h"
#include "pascal/Environment.h"

namespace brevan::pascal {

// Environment::MakeRoutine and AddType each build a Compiler with a null Program only to call
// ResolveSignature or ResolveType on parsed declaration text.
class Compiler {
public:
    // prog null: declarations go into the environment (host registration).
    Compiler(Environment& env, Program* prog);

    void CompileProgram(const AstNode& root);
    // AddType passes the name it registers, and after this call it names the type itself if the
    // type has no name or the node is not a bare type name.
    const Type* ResolveType(const AstNode& node, const std::string& name = {});
    // Signature of a routine header; the routine's parameters are named.
    void ResolveSignature(const AstNode& sig, Signature& out);

private:
    // The state of one enclosing with statement: the type whose members become visible, and the
    // slot (global or local) that holds the binding.
    struct WithScope {
        const Type* T;
        int Slot;
        bool Global;
    };
    // The compile-time state of one routine body, or of the main block through mainFrame_: its
    // names, the list of slot types it fills, its routine and its labels.
    struct Frame {
        SymbolTable Symbols;
        std::vector<const Type*>* Slots = nullptr;
        Routine* R = nullptr;
        std::unordered_map<std::string, int> Labels;
        std::vector<bool> LabelPlaced;
    };

    // declarations
    void Declaration(const AstNode& d);
    void DeclareVars(const AstNode& d, Frame& into, bool global);
    void DeclareConst(const AstNode& d);
    void DeclareRoutine(const AstNode& d);
    void DeclareLabels(const AstNode& d, Frame& into);
    Symbol& Define(SymbolTable& table, const std::string& name, SourcePos pos);
    int NewSlot(const Type* t, bool& global);

    // names
    const Symbol* Lookup(const std::string& upper) const;
    const Type* NewType(TypeKind kind, std::string name = {});
    Signature* NewSignature();

    // statements
    StmtPtr Statement(const AstNode& n);
    StmtPtr Block(const AstNode& n);
    StmtPtr Assignment(const AstNode& n);
    StmtPtr CallStatement(const AstNode& n);
    StmtPtr ForStatement(const AstNode& n);
    StmtPtr CaseStatement(const AstNode& n);
    StmtPtr WithStatement(const AstNode& n);
    StmtPtr TryStatement(const AstNode& n);

    // expressions
    ExprPtr Expression(const AstNode& n, const Type* want = nullptr);
    ExprPtr Binary(const AstNode& n, const Type* want);
    ExprPtr Operator(const AstNode& n, const Type* want, ExprPtr l);
    ExprPtr Unary(const AstNode& n, const Type* want);
    ExprPtr NameExpr(const AstNode& n, const Type* want, bool asCallee);
    ExprPtr FieldAccess(const AstNode& n, const Type* want);
    ExprPtr IndexAccess(const AstNode& n);
    ExprPtr Call(const AstNode& n, const Type* want);
    ExprPtr SetLiteral(const AstNode& n, const Type* want);
    ExprPtr ArrayLiteral(const AstNode& n, const Type* arrayType);
    // leading holds arguments that are already compiled and go first; the rest are read from
    // callAst starting at child firstArg. Args takes the same pair.
    ExprPtr CallRoutine(const Routine* r, std::vector<ExprPtr> leading, const AstNode* callAst, size_t firstArg,
                        SourcePos pos);
    ExprPtr MagicCall(Magic m, const AstNode* callAst, SourcePos pos, const Type* want);
    ExprPtr Construct(const ClassInfo* cls, const AstNode* callAst, SourcePos pos);
    ExprPtr PropertyGet(ExprPtr obj, const PropertyInfo& p, const AstNode* index, SourcePos pos);
    ExprPtr MemberOf(ExprPtr base, const std::string& member, const AstNode* callAst, SourcePos pos, const Type* want);
    ExprPtr Coerce(ExprPtr e, const Type* to, SourcePos pos);
    ExprPtr Fold(ExprPtr e);
    ExprPtr MakeVar(const Symbol& s, SourcePos pos);
    ExprPtr RequireLValue(ExprPtr e, SourcePos pos);
    bool Compatible(const Type* from, const Type* to) const;
    std::vector<ExprPtr> Args(const Signature& sig, std::vector<ExprPtr> leading, const AstNode* callAst,
                              size_t firstArg, SourcePos pos);

    Environment& env_;
    Program* prog_;
    // Refers to the built-in types, so the Environment passed to the constructor must outlive the
    // compiler.
    const BuiltinTypes& T_;
    // Program-level names; while compiling a routine, frame_ points at that routine's own symbols.
    SymbolTable globals_;
    std::vector<const Type*>* globalSlots_ = nullptr;
    Frame* frame_ = nullptr;   // current routine, or null at program level
    Frame mainFrame_;          // labels of the main block
    // Stack of the with statements that enclose the current point, innermost last.
    std::vector<WithScope> withs_;
    int loops_ = 0;
    // forwards_ and forwardPos_ are kept side by side: forward routines and where each was
    // declared.
    std::vector<Routine*> forwards_;
    std::vector<SourcePos> forwardPos_;
};

}  // namespace brevan::pascal
