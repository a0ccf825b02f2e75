// Declarations: variables, constants, types, labels and routines.
#include "pascal/Compiler.h"
#include "pascal/ExprNodes.h"
#include "pascal/Parser.h"
#include "pascal/StmtNodes.h"

#include "rtl/StrUtils.h"

namespace brevan::pascal {

// globalSlots_ is set only when there is a program. Without one, types and signatures go to the
// environment instead.
Compiler::Compiler(Environment& env, Program* prog) : env_(env), prog_(prog), T_(env.T) {
    if (prog_) globalSlots_ = &prog_->GlobalTypes;
}

// Every child but the last is a declaration, and the last is the main block. Forward declarations
// are checked only after all declarations, so a body may appear anywhere before the main block.
// frame_ is cleared so the main block compiles at global scope.
void Compiler::CompileProgram(const AstNode& root) {
    prog_->Name = root.Text;
    for (size_t i = 0; i + 1 < root.Kids.size(); ++i) Declaration(*root.Kids[i]);
    for (size_t i = 0; i < forwards_.size(); ++i)
        if (!forwards_[i]->Defined) throw ECompileError(forwardPos_[i], "Unsatisfied Forward " + forwards_[i]->Name);
    frame_ = nullptr;
    prog_->Main = Block(*root.Kids.back());
}

Symbol& Compiler::Define(SymbolTable& table, const std::string& name, SourcePos pos) {
    // Symbols are keyed by upper-cased name, so Foo and FOO collide as duplicates.
    auto [it, fresh] = table.try_emplace(UpperCase(name));
    if (!fresh) throw ECompileError(pos, "Duplicate identifier '" + name + "'");
    return it->second;
}

// Allocates the next slot in the routine's frame while compiling a routine, or in the program's
// global slots otherwise, and reports which through global. The index is the slot's position, so
// the third slot in a frame is 2.
int Compiler::NewSlot(const Type* t, bool& global) {
    if (frame_) {
        global = false;
        frame_->Slots->push_back(t);
        return static_cast<int>(frame_->Slots->size() - 1);
    }
    global = true;
    globalSlots_->push_back(t);
    return static_cast<int>(globalSlots_->size() - 1);
}

const Type* Compiler::NewType(TypeKind kind, std::string name) {
    if (!prog_) return env_.NewType(kind, std::move(name));
    prog_->Types.push_back(std::make_unique<Type>(kind, std::move(name)));
    return prog_->Types.back().get();
}

Signature* Compiler::NewSignature() {
    if (!prog_) return env_.NewSignature();
    prog_->Signatures.push_back(std::make_unique<Signature>());
    return prog_->Signatures.back().get();
}

void Compiler::Declaration(const AstNode& d) {
    switch (d.Kind) {
        // At top level, variables and labels use mainFrame_, and variables enter the global table.
        case Ast::VarDecl: DeclareVars(d, frame_ ? *frame_ : mainFrame_, frame_ == nullptr); break;
        case Ast::ConstDecl: DeclareConst(d); break;
        case Ast::TypeDecl: {
            // The type is resolved before its name is defined, so the type expression cannot refer
            // to its own name.
            const Type* t = ResolveType(*d.Kid(0), d.Text);
            Symbol& s = Define(frame_ ? frame_->Symbols : globals_, d.Text, d.Pos);
            s.Kind = Symbol::K::Type;
            s.T = t;
            break;
        }
        case Ast::LabelDecl: DeclareLabels(d, frame_ ? *frame_ : mainFrame_); break;
        case Ast::Routine: DeclareRoutine(d); break;
        default: throw ECompileError(d.Pos, "Syntax error");
    }
}

void Compiler::DeclareVars(const AstNode& d, Frame& into, bool global) {
    // The type is resolved once and shared by every name in the list, and each name gets its own
    // slot.
    const Type* t = ResolveType(*d.Kid(0));
    SymbolTable& table = global ? globals_ : into.Symbols;
    for (const auto& name : d.Names) {
        Symbol& s = Define(table, name, d.Pos);
        s.Kind = Symbol::K::Var;
        s.T = t;
        s.Slot = NewSlot(t, s.Global);
    }
}

void Compiler::DeclareConst(const AstNode& d) {
    const Type* want = d.Kid(1) ? ResolveType(*d.Kid(1)) : nullptr;
    ExprPtr e = Expression(*d.Kid(0), want);
    if (want) e = Coerce(std::move(e), want, d.Kid(0)->Pos);
    // The optional type is applied before folding. The result must fold to a ConstExpr, whose type
    // and value the symbol keeps.
    e = Fold(std::move(e));
    auto* c = dynamic_cast<ConstExpr*>(e.get());
    if (!c) throw ECompileError(d.Kid(0)->Pos, "Constant expression expected");
    Symbol& s = Define(frame_ ? frame_->Symbols : globals_, d.Text, d.Pos);
    s.Kind = Symbol::K::Const;
    s.T = c->T;
    s.V = c->V;
}

void Compiler::DeclareLabels(const AstNode& d, Frame& into) {
    for (const auto& name : d.Names) {
        std::string key = UpperCase(name);
        if (into.Labels.count(key)) throw ECompileError(d.Pos, "Duplicate identifier '" + name + "'");
        // Labels are numbered 0, 1, 2 in declaration order; since C++17 the size is read before
        // operator[] inserts the key.
        into.Labels[key] = static_cast<int>(into.Labels.size());
    }
}

void Compiler::ResolveSignature(const AstNode& sig, Signature& out) {
    // Flag marks a function, and one without a declared result type returns Variant. Kid(0) is the
    // result type, and parameters start at index 1.
    if (sig.Flag) out.Result = sig.Kid(0) ? ResolveType(*sig.Kid(0)) : T_.Variant;
    for (size_t i = 1; i < sig.Kids.size(); ++i) {
        const AstNode& p = *sig.Kids[i];
        ParamMode mode = p.Op == Tok::KwVar ? ParamMode::Var
                         : p.Op == Tok::KwConst ? ParamMode::Const
                         : p.Op == Tok::Ident ? ParamMode::Out
                                              : ParamMode::Value;
        const Type* t = p.Kid(0) ? ResolveType(*p.Kid(0)) : T_.Untyped;
        // Untyped parameters are allowed only with the var, const and out modes.
        if (t == T_.Untyped && mode == ParamMode::Value) throw ECompileError(p.Pos, "Type mismatch");
        // Each name in a group becomes its own parameter, sharing the group's mode and type.
        for (const auto& name : p.Names) out.Params.push_back({name, mode, t});
    }
}

void Compiler::DeclareRoutine(const AstNode& d) {
    // Routines cannot be nested.
    if (frame_) throw ECompileError(d.Pos, "'BEGIN' expected");
    std::string key = UpperCase(d.Text);
    Routine* r = nullptr;
    auto it = globals_.find(key);
    if (it != globals_.end()) {
        // An already-defined name is accepted only as the body of an earlier forward declaration
        // that has no body yet. The forward's signature is kept, and this declaration's own
        // signature node is not read.
        if (it->second.Kind != Symbol::K::Routine || it->second.R->Defined || d.Flag)
            throw ECompileError(d.Pos, "Duplicate identifier '" + d.Text + "'");
        r = it->second.R;  // the body of a forward declaration
    } else {
        prog_->Routines.push_back(std::make_unique<Routine>());
        r = prog_->Routines.back().get();
        r->Name = d.Text;
        ResolveSignature(*d.Kid(0), r->Sig);
        Symbol& s = globals_[key];
        s.Kind = Symbol::K::Routine;
        s.R = r;
        s.T = r->Sig.Result ? r->Sig.Result : T_.Void;
    }
    if (d.Flag) {
        forwards_.push_back(r);
        forwardPos_.push_back(d.Pos);
        return;
    }
    // The frame lives on this stack, and frame_ points at it only while the body compiles.
    // Parameters take the first slots in order, then Result, then locals, and the by-reference
    // test below relies on that order.
    Frame f;
    f.Slots = &r->SlotTypes;
    f.R = r;
    frame_ = &f;
    r->SlotTypes.clear();
    for (const auto& p : r->Sig.Params) {
        Symbol& s = Define(f.Symbols, p.Name, d.Pos);
        s.Kind = Symbol::K::Var;
        s.T = p.ParamType;
        s.ByRef = p.ByRef();
        s.Slot = NewSlot(p.ParamType, s.Global);
    }
    if (r->Sig.Result) {
        Symbol& s = Define(f.Symbols, "Result", d.Pos);
        s.Kind = Symbol::K::Var;
        s.T = r->Sig.Result;
        s.Slot = NewSlot(r->Sig.Result, s.Global);
        r->ResultSlot = s.Slot;
    }
    for (size_t i = 1; i + 1 < d.Kids.size(); ++i) {
        const AstNode& local = *d.Kids[i];
        if (local.Kind == Ast::VarDecl) DeclareVars(local, f, false);
        else if (local.Kind == Ast::LabelDecl) DeclareLabels(local, f);
    }
    // With scopes and loop depth are reset so state from an earlier body does not carry into this
    // one.
    withs_.clear();
    loops_ = 0;
    StmtPtr body = Block(*d.Kids.back());
    frame_ = nullptr;
    r->Body = std::move(body);
    r->SlotPlain.clear();
    r->SlotTag.clear();
    for (size_t i = 0; i < r->SlotTypes.size(); ++i) {
        TypeKind k = r->SlotTypes[i]->Kind;
        // a var parameter's slot holds the keeper of the caller's storage
        bool byRef = i < r->Sig.Params.size() && r->Sig.Params[i].ByRef();
        r->SlotPlain.push_back(!byRef && (k == TypeKind::Integer || k == TypeKind::Real || k == TypeKind::Boolean ||
                                          k == TypeKind::Char || k == TypeKind::Enum));
        // The tag records which scalar field the slot uses: Real, Bool, or Int for integers,
        // chars, enums and every other kind.
        r->SlotTag.push_back(k == TypeKind::Real ? VT::Real : k == TypeKind::Boolean ? VT::Bool : VT::Int);
    }
    r->AllPlain = true;
    for (uint8_t p : r->SlotPlain) r->AllPlain = r->AllPlain && p;
    r->Defined = true;
}

const Type* Compiler::ResolveType(const AstNode& n, const std::string& name) {
    switch (n.Kind) {
        case Ast::TypeName: {
            const Symbol* s = Lookup(UpperCase(n.Text));
            if (!s || s->Kind != Symbol::K::Type) throw ECompileError(n.Pos, "Unknown type '" + n.Text + "'");
            return s->T;
        }
        case Ast::ArrayType: {
            const AstNode* elem = n.Kid(0);
            // array of const is one fixed shared type.
            if (elem->Kind == Ast::TypeName && elem->Text == "const") return T_.ArrayOfConst;
            const Type* et = ResolveType(*elem);
            // Without bounds, the array is dynamic.
            if (n.Kids.size() < 3) {
                auto* t = const_cast<Type*>(NewType(TypeKind::DynArray, name));
                t->Elem = et;
                return t;
            }
            ExprPtr lo = Fold(Expression(*n.Kid(1)));
            ExprPtr hi = Fold(Expression(*n.Kid(2)));
            auto* clo = dynamic_cast<ConstExpr*>(lo.get());
            auto* chi = dynamic_cast<ConstExpr*>(hi.get());
            if (!clo || !chi || !clo->T->IsOrdinal() || !chi->T->IsOrdinal())
                throw ECompileError(n.Kid(1)->Pos, "Constant expression expected");
            // Bounds must be constant ordinals, with Hi at least Lo and Hi - Lo below 2^24, so
            // [0..16777215] is accepted and [0..16777216] is rejected.
            if (chi->V.I < clo->V.I || chi->V.I - clo->V.I >= (1 << 24))
                throw ECompileError(n.Kid(1)->Pos, "Invalid array bounds");
            auto* t = const_cast<Type*>(NewType(TypeKind::StaticArray, name));
            t->Elem = et;
            t->Lo = clo->V.I;
            t->Hi = chi->V.I;
            return t;
        }
        case Ast::RecordType: {
            auto* t = const_cast<Type*>(NewType(TypeKind::Record, name));
            for (const auto& f : n.Kids) {
                const Type* ft = ResolveType(*f->Kid(0));
                for (const auto& fname : f->Names) {
                    // Field names are compared upper-cased, so names differing only in case are
                    // rejected as duplicates.
                    if (t->FieldIndex(UpperCase(fname)) >= 0)
                        throw ECompileError(f->Pos, "Duplicate identifier '" + fname + "'");
                    t->Fields.push_back({fname, ft});
                }
            }
            return t;
        }
        case Ast::EnumType: {
            auto* t = const_cast<Type*>(NewType(TypeKind::Enum, name));
            t->Members = n.Names;
            t->Lo = 0;
            t->Hi = static_cast<int64_t>(n.Names.size()) - 1;
            // Each member becomes a constant of the enum type, valued from 0 upward, in the
            // current scope, or in the environment's table when compiling without a program.
            SymbolTable& table = prog_ ? (frame_ ? frame_->Symbols : globals_) : env_.Symbols;
            for (size_t i = 0; i < n.Names.size(); ++i) {
                Symbol& s = Define(table, n.Names[i], n.Pos);
                s.Kind = Symbol::K::Const;
                s.T = t;
                s.V = Value::Int(static_cast<int64_t>(i));
            }
            return t;
        }
        case Ast::SetType: {
            const Type* et = ResolveType(*n.Kid(0));
            // Set elements are limited to Char, Boolean, Byte, ShortInt, or an enum with at most
            // 256 members.
            bool ok = et->Kind == TypeKind::Char || et->Kind == TypeKind::Boolean ||
                      (et->Kind == TypeKind::Enum && et->Hi < 256) ||
                      (et->Kind == TypeKind::Integer && (et->Int == IntKind::Byte || et->Int == IntKind::ShortInt));
            if (!ok) throw ECompileError(n.Pos, "Type mismatch");
            auto* t = const_cast<Type*>(NewType(TypeKind::Set, name));
            t->Elem = et;
            return t;
        }
        case Ast::ProcType: {
            auto* t = const_cast<Type*>(NewType(TypeKind::Proc, name));
            Signature* sig = NewSignature();
            ResolveSignature(n, *sig);
            t->Sig = sig;
            return t;
        }
        default: throw ECompileError(n.Pos, "Identifier expected");
    }
}

// Searches the current routine's symbols, then the globals, then the environment, so locals hide
// globals and globals hide environment names. upper must already be upper-cased.
const Symbol* Compiler::Lookup(const std::string& upper) const {
    if (frame_) {
        auto it = frame_->Symbols.find(upper);
        if (it != frame_->Symbols.end()) return &it->second;
    }
    auto g = globals_.find(upper);
    if (g != globals_.end()) return &g->second;
    return env_.Find(upper);
}

// Parses text, compiles it into a new program that shares env, and copies root->Int into
// ExpressionHeight.
std::unique_ptr<Program> CompileProgram(std::string_view text, std::shared_ptr<const Environment> env) {
    AstPtr root = ParseProgram(text);
    auto prog = std::make_unique<Program>();
    prog->Env = env;
    Compiler c(const_cast<Environment&>(*env), prog.get());
    c.CompileProgram(*root);
    prog->ExpressionHeight = static_cast<size_t>(root->Int);
    return prog;
}

}  // namespace brevan::pascal
