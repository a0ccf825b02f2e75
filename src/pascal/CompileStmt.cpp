// Statements.
#include "pascal/CallNodes.h"
#include "pascal/Compiler.h"
#include "pascal/StmtNodes.h"

#include "rtl/StrUtils.h"

namespace brevan::pascal {

namespace {
// Reads the hidden slot that holds a with-expression's value; Assignment uses it as the object for
// a property set inside with.
ExprPtr WithSlotExpr(const Type* t, SourcePos pos, int slot, bool global) {
    return std::make_unique<RefVarExpr>(t, pos, slot, global);
}
}  // namespace

StmtPtr Compiler::Block(const AstNode& n) {
    auto b = std::make_unique<BlockStmt>(n.Pos);
    // With no current routine frame, statements belong to the main program and use its frame.
    Frame& f = frame_ ? *frame_ : mainFrame_;
    for (const auto& kid : n.Kids) {
        if (kid->Kind == Ast::Labeled) {
            auto it = f.Labels.find(UpperCase(kid->Text));
            if (it == f.Labels.end()) throw UnknownIdentifier(kid->Pos, kid->Text);
            // A label must be declared in the current frame. Its id is paired with the index its
            // statement is about to take in Body, so a goto can resume there.
            b->Labels.emplace_back(it->second, b->Body.size());
            b->Body.push_back(Statement(*kid->Kid(0)));
        } else if (kid->Kind != Ast::Empty) {
            b->Body.push_back(Statement(*kid));
        }
    }
    // A single unlabeled statement is returned bare, and an empty block becomes EmptyStmt. Blocks
    // with labels are always kept so their jump targets survive.
    if (b->Body.size() == 1 && b->Labels.empty()) return std::move(b->Body[0]);
    if (b->Body.empty()) return std::make_unique<EmptyStmt>(n.Pos);
    return b;
}

StmtPtr Compiler::Statement(const AstNode& n) {
    switch (n.Kind) {
        case Ast::Block: return Block(n);
        case Ast::Assign: return Assignment(n);
        case Ast::CallStmt: return CallStatement(n);
        case Ast::If: {
            // The condition is compiled with a Boolean hint and then coerced to Boolean.
            ExprPtr cond = Coerce(Expression(*n.Kid(0), T_.Boolean), T_.Boolean, n.Kid(0)->Pos);
            StmtPtr then = Statement(*n.Kid(1));
            StmtPtr otherwise = n.Kid(2) ? Statement(*n.Kid(2)) : nullptr;
            return std::make_unique<IfStmt>(n.Pos, std::move(cond), std::move(then), std::move(otherwise));
        }
        case Ast::While: {
            ExprPtr cond = Coerce(Expression(*n.Kid(0), T_.Boolean), T_.Boolean, n.Kid(0)->Pos);
            // loops_ counts the loop bodies being compiled; Break and Continue require it above
            // zero. The while condition is compiled outside that count.
            ++loops_;
            StmtPtr body = Statement(*n.Kid(1));
            --loops_;
            return std::make_unique<WhileStmt>(n.Pos, std::move(cond), std::move(body));
        }
        case Ast::Repeat: {
            ++loops_;
            // The until condition is compiled after the body and outside the loop count; its own
            // position is kept separately.
            StmtPtr body = Block(*n.Kid(0));
            --loops_;
            ExprPtr cond = Coerce(Expression(*n.Kid(1), T_.Boolean), T_.Boolean, n.Kid(1)->Pos);
            auto r = std::make_unique<RepeatStmt>(n.Pos, std::move(body), std::move(cond));
            r->CondPos = n.Kid(1)->Pos;
            return r;
        }
        case Ast::For: return ForStatement(n);
        case Ast::Case: return CaseStatement(n);
        case Ast::With: return WithStatement(n);
        case Ast::Try: return TryStatement(n);
        case Ast::Goto: {
            Frame& f = frame_ ? *frame_ : mainFrame_;
            // goto resolves only labels declared in the current routine's frame, or in the main
            // frame at top level.
            auto it = f.Labels.find(UpperCase(n.Text));
            if (it == f.Labels.end()) throw UnknownIdentifier(n.Pos, n.Text);
            return std::make_unique<FlowStmt>(n.Pos, Flow::Goto, it->second);
        }
        // A labeled node reached here compiles only its statement; no jump target is recorded.
        case Ast::Labeled: return Statement(*n.Kid(0));
        case Ast::Empty: return std::make_unique<EmptyStmt>(n.Pos);
        default: throw ECompileError(n.Pos, "Syntax error");
    }
}

StmtPtr Compiler::CallStatement(const AstNode& n) {
    const AstNode* target = n.Kid(0);
    const AstNode* name = target->Kind == Ast::Call ? target->Kid(0) : target;
    if (name->Kind == Ast::Name) {
        const Symbol* s = Lookup(UpperCase(name->Text));
        bool shadowedByWith = false;
        // Every active with scope is checked. A field, method or property of the same name in any
        // of them makes Exit, Break or Continue an ordinary call.
        for (const auto& w : withs_) {
            std::string up = UpperCase(name->Text);
            if ((w.T->Kind == TypeKind::Record && w.T->FieldIndex(up) >= 0) ||
                (w.T->Kind == TypeKind::Class && (w.T->Class->FindMethod(up) || w.T->Class->FindProperty(up))))
                shadowedByWith = true;
        }
        if (s && s->Kind == Symbol::K::Magic && !shadowedByWith) {
            if (s->M == Magic::Exit) return std::make_unique<FlowStmt>(n.Pos, Flow::Exit);
            if (s->M == Magic::Break || s->M == Magic::Continue) {
                // Break and Continue outside a loop are errors; Exit is allowed anywhere.
                if (loops_ == 0) throw ECompileError(n.Pos, "Not in a loop");
                return std::make_unique<FlowStmt>(n.Pos, s->M == Magic::Break ? Flow::Break : Flow::Continue);
            }
        }
    }
    // A bare name is compiled through NameExpr with its third argument true, unlike the false that
    // Expression passes.
    ExprPtr e = target->Kind == Ast::Call ? Call(*target, nullptr)
                : target->Kind == Ast::Name ? NameExpr(*target, nullptr, true)
                : Expression(*target);
    return std::make_unique<ExprStmt>(n.Pos, std::move(e));
}

namespace {
// The leaves of a chain of '+' operators, left to right.
void PlusLeaves(const AstNode* n, std::vector<const AstNode*>& out) {
    // Only left operands recurse, so a + b + c gives [a, b, c], while a + (b + c) gives [a, b +
    // c].
    if (n->Kind == Ast::Binary && n->Op == Tok::Plus) {
        PlusLeaves(n->Kid(0), out);
        out.push_back(n->Kid(1));
        return;
    }
    out.push_back(n);
}
}  // namespace

// Attempts run in order: the routine's own name, a property setter, a string character store, an
// in-place append, and finally a typed assignment.
StmtPtr Compiler::Assignment(const AstNode& n) {
    const AstNode* lhs = n.Kid(0);
    const AstNode* rhs = n.Kid(1);
    ExprPtr target;
    // The function's own name stands for its result.
    if (lhs->Kind == Ast::Name && frame_ && frame_->R && frame_->R->ResultSlot >= 0 &&
        SameText(lhs->Text, frame_->R->Name)) {
        // Inside a function with a result slot, assigning to its own name, compared with SameText,
        // writes that slot.
        target = std::make_unique<VarExpr<false>>(frame_->R->Sig.Result, lhs->Pos, frame_->R->ResultSlot);
    }
    // properties: obj.Prop := v, obj.Prop[i] := v, obj[i] := v, Prop := v inside with
    {
        ExprPtr obj;
        const PropertyInfo* prop = nullptr;
        const AstNode* index = nullptr;
        // Returns the compiled base only when it is class-typed. Otherwise it is dropped, and the
        // left side is compiled again later.
        auto classBase = [&](const AstNode* a) -> ExprPtr {
            ExprPtr b = Expression(*a);
            return b->T->Kind == TypeKind::Class ? std::move(b) : nullptr;
        };
        if (!target && lhs->Kind == Ast::Field) {
            if ((obj = classBase(lhs->Kid(0)))) prop = obj->T->Class->FindProperty(UpperCase(lhs->Text));
        } else if (!target && lhs->Kind == Ast::Index) {
            const AstNode* b = lhs->Kid(0);
            if (b->Kind == Ast::Field) {
                if ((obj = classBase(b->Kid(0)))) {
                    prop = obj->T->Class->FindProperty(UpperCase(b->Text));
                    index = lhs->Kid(1);
                }
            }
            // obj[i] with a non-field base uses the class's default property.
            if (!prop && b->Kind != Ast::Field) {
                if ((obj = classBase(b))) {
                    prop = obj->T->Class->DefaultPropertyInfo();
                    index = lhs->Kid(1);
                }
            } else if (!prop && b->Kind == Ast::Field && !obj) {
                ExprPtr whole = Expression(*b);
                if (whole->T->Kind == TypeKind::Class) {
                    obj = std::move(whole);
                    prop = obj->T->Class->DefaultPropertyInfo();
                    index = lhs->Kid(1);
                }
            }
        } else if (!target && lhs->Kind == Ast::Name) {
            std::string up = UpperCase(lhs->Text);
            // With scopes are searched from innermost out. A record field of the same name ends
            // the search, so the field wins over an outer property.
            for (size_t i = withs_.size(); i-- > 0;) {
                const WithScope& w = withs_[i];
                if (w.T->Kind == TypeKind::Record && w.T->FieldIndex(up) >= 0) break;
                if (w.T->Kind == TypeKind::Class) {
                    if (const PropertyInfo* p = w.T->Class->FindProperty(up)) {
                        obj = WithSlotExpr(w.T, lhs->Pos, w.Slot, w.Global);
                        prop = p;
                        break;
                    }
                }
            }
        }
        if (prop) {
            // A property without a setter cannot be assigned. An index must be given exactly when
            // the property declares an index type.
            if (!prop->Setter) throw ECompileError(lhs->Pos, "Variable Expected");
            if ((prop->IndexType != nullptr) != (index != nullptr)) throw ECompileError(lhs->Pos, "Invalid number of parameters");
            // The setter receives the object, the optional index and the value, each coerced to
            // the property's declared types.
            auto call = std::make_unique<CallExpr>(T_.Void, n.Pos, prop->Setter);
            call->Args.push_back(std::move(obj));
            if (index) call->Args.push_back(Coerce(Expression(*index, prop->IndexType), prop->IndexType, index->Pos));
            call->Args.push_back(Coerce(Expression(*rhs, prop->PropType), prop->PropType, rhs->Pos));
            call->Prepare();
            return std::make_unique<ExprStmt>(n.Pos, std::move(call));
        }
        // A class-typed base followed by a name that is no property is reported as an unknown
        // identifier.
        if (obj && lhs->Kind == Ast::Field)
            throw UnknownIdentifier(lhs->Pos, lhs->Text);
    }
    // s[i] := c
    if (!target && lhs->Kind == Ast::Index && lhs->Kids.size() == 2) {
        ExprPtr base = Expression(*lhs->Kid(0));
        if (base->T->Kind == TypeKind::String) {
            base = RequireLValue(std::move(base), lhs->Pos);
            ExprPtr index = Coerce(Expression(*lhs->Kid(1)), T_.Integer, lhs->Kid(1)->Pos);
            ExprPtr ch = Coerce(Expression(*rhs, T_.Char), T_.Char, rhs->Pos);
            return std::make_unique<AssignStrCharStmt>(n.Pos, std::move(base), std::move(index), std::move(ch));
        }
    }
    if (!target) target = RequireLValue(Expression(*lhs), lhs->Pos);
    const Type* t = target->T;
    // s := s + ...: append in place
    if (t->Kind == TypeKind::String && lhs->Kind == Ast::Name) {
        std::vector<const AstNode*> leaves;
        PlusLeaves(rhs, leaves);
        // s := s + x + y appends in place when the leftmost leaf names the target and every other
        // leaf is text. Otherwise the assignment stays ordinary.
        if (leaves.size() >= 2 && leaves[0]->Kind == Ast::Name && SameText(leaves[0]->Text, lhs->Text)) {
            std::vector<ExprPtr> parts;
            bool ok = true;
            for (size_t i = 1; i < leaves.size() && ok; ++i) {
                parts.push_back(Expression(*leaves[i]));
                ok = parts.back()->T->IsText();
            }
            if (ok) return std::make_unique<AppendStrStmt>(n.Pos, std::move(target), std::move(parts));
        }
    }
    // The value is compiled with the target's type as a hint and then coerced to it.
    ExprPtr value = Coerce(Expression(*rhs, t), t, rhs->Pos);
    switch (t->Kind) {
        case TypeKind::Integer:
            // Integer and Int64 targets held directly in a slot get slot-specific statements. The
            // first template argument follows the VarExpr's own, and the second is true for Int64.
            // Other integer kinds go through AssignIntStmt with their IntKind.
            if (auto* v = dynamic_cast<VarExpr<false>*>(target.get())) {
                if (t->Int == IntKind::Integer)
                    return std::make_unique<AssignSlotIntStmt<false, false>>(n.Pos, v->Slot, std::move(value));
                if (t->Int == IntKind::Int64)
                    return std::make_unique<AssignSlotIntStmt<false, true>>(n.Pos, v->Slot, std::move(value));
            }
            if (auto* v = dynamic_cast<VarExpr<true>*>(target.get())) {
                if (t->Int == IntKind::Integer)
                    return std::make_unique<AssignSlotIntStmt<true, false>>(n.Pos, v->Slot, std::move(value));
                if (t->Int == IntKind::Int64)
                    return std::make_unique<AssignSlotIntStmt<true, true>>(n.Pos, v->Slot, std::move(value));
            }
            return std::make_unique<AssignIntStmt>(n.Pos, std::move(target), std::move(value), t->Int);
        case TypeKind::Char:
            // Char, Boolean and Enum values are stored with the Int64 integer kind.
            return std::make_unique<AssignIntStmt>(n.Pos, std::move(target), std::move(value), IntKind::Int64);
        case TypeKind::Boolean:
        case TypeKind::Enum:
            return std::make_unique<AssignIntStmt>(n.Pos, std::move(target), std::move(value), IntKind::Int64);
        case TypeKind::Real:
            // The flag is true when the target is a Single real.
            return std::make_unique<AssignRealStmt>(n.Pos, std::move(target), std::move(value),
                                                    t->RealK == RealKind::Single);
        case TypeKind::String:
            return std::make_unique<AssignStrStmt>(n.Pos, std::move(target), std::move(value));
        default: return std::make_unique<AssignValueStmt>(n.Pos, std::move(target), std::move(value));
    }
}

StmtPtr Compiler::ForStatement(const AstNode& n) {
    ExprPtr var = Expression(*n.Kid(0));
    // The control variable must be Stable, and ordinal or Variant; a Variant uses Int64 bounds.
    if (!var->Stable) throw ECompileError(n.Kid(0)->Pos, "Variable Expected");
    const Type* t = var->T;
    if (!t->IsOrdinal() && t->Kind != TypeKind::Variant) throw ECompileError(n.Kid(0)->Pos, "Type mismatch");
    const Type* bound = t->Kind == TypeKind::Variant ? T_.Int64 : t;
    ExprPtr from = Coerce(Expression(*n.Kid(1), bound), bound, n.Kid(1)->Pos);
    ExprPtr to = Coerce(Expression(*n.Kid(2), bound), bound, n.Kid(2)->Pos);
    // Both bounds are compiled before the body and outside the loop count. n.Flag is passed
    // through to ForStmt unchanged.
    ++loops_;
    StmtPtr body = Statement(*n.Kid(3));
    --loops_;
    // Integer variables keep their own kind; every other control type is counted as Int64.
    IntKind kind = t->Kind == TypeKind::Integer ? t->Int : IntKind::Int64;
    return std::make_unique<ForStmt>(n.Pos, std::move(var), std::move(from), std::move(to), std::move(body), n.Flag,
                                     kind);
}

StmtPtr Compiler::CaseStatement(const AstNode& n) {
    ExprPtr sel = Expression(*n.Kid(0));
    const Type* t = sel->T;
    // Selector codes are 0 for ordinal, 1 for real, 2 for string and 3 for Variant; any other type
    // is rejected.
    int kind = t->IsOrdinal() ? 0 : t->Kind == TypeKind::Real ? 1 : t->Kind == TypeKind::String ? 2
               : t->Kind == TypeKind::Variant ? 3 : -1;
    if (kind < 0) throw ECompileError(n.Kid(0)->Pos, "Type mismatch");
    auto c = std::make_unique<CaseStmt>(n.Pos, std::move(sel), kind);
    // Kid 0 is the selector and kid 1 the optional else block. Each kid from 2 on is a branch
    // whose first kid is its body and whose remaining kids are labels.
    for (size_t i = 2; i < n.Kids.size(); ++i) {
        const AstNode& b = *n.Kids[i];
        CaseStmt::Branch br;
        for (size_t k = 1; k < b.Kids.size(); ++k) {
            const AstNode& label = *b.Kids[k];
            if (label.Kind == Ast::Range) {
                // Every label or range bound is compiled and coerced to the selector's type.
                br.Lo.push_back(Coerce(Expression(*label.Kid(0), t), t, label.Pos));
                br.Hi.push_back(Coerce(Expression(*label.Kid(1), t), t, label.Pos));
            } else {
                br.Lo.push_back(Coerce(Expression(label, t), t, label.Pos));
                br.Hi.push_back(nullptr);
            }
        }
        br.Body = Statement(*b.Kid(0));
        c->Branches.push_back(std::move(br));
    }
    if (n.Kid(1)) c->Else = Block(*n.Kid(1));
    // Prepare runs once, after all branches and the else block are in place.
    c->Prepare();
    return c;
}

StmtPtr Compiler::WithStatement(const AstNode& n) {
    auto w = std::make_unique<WithStmt>(n.Pos);
    size_t pushed = 0;
    // Every kid but the last is a with-expression, and each must be a record or a class.
    for (size_t i = 0; i + 1 < n.Kids.size(); ++i) {
        ExprPtr e = Expression(*n.Kids[i]);
        if (e->T->Kind != TypeKind::Record && e->T->Kind != TypeKind::Class)
            throw ECompileError(n.Kids[i]->Pos, "Type mismatch");
        bool global = false;
        // Each expression gets a new Untyped slot, local or global as NewSlot reports. Its scope
        // is pushed so names in the body, and in later with-expressions, can resolve against it.
        int slot = NewSlot(T_.Untyped, global);
        withs_.push_back({e->T, slot, global});
        ++pushed;
        w->Exprs.push_back(std::move(e));
        w->Slots.push_back(slot);
        w->Global.push_back(global);
    }
    w->Body = Statement(*n.Kids.back());
    // Exactly the scopes pushed here are popped after the body is compiled.
    withs_.resize(withs_.size() - pushed);
    return w;
}

StmtPtr Compiler::TryStatement(const AstNode& n) {
    StmtPtr body = Block(*n.Kid(0));
    // Kid 1 is the except handler and kid 2 the finally block; either may be absent.
    StmtPtr handler = n.Kid(1) ? Block(*n.Kid(1)) : nullptr;
    StmtPtr fin = n.Kid(2) ? Block(*n.Kid(2)) : nullptr;
    // With Flag set, the except handler wraps the try-finally. Otherwise the finally wraps the
    // try-except.
    if (n.Flag) {  // try .. finally .. [except ..] end
        StmtPtr s = std::make_unique<TryFinallyStmt>(n.Pos, std::move(body), std::move(fin));
        if (handler) s = std::make_unique<TryExceptStmt>(n.Pos, std::move(s), std::move(handler));
        return s;
    }
    StmtPtr s = std::make_unique<TryExceptStmt>(n.Pos, std::move(body), std::move(handler));
    if (fin) s = std::make_unique<TryFinallyStmt>(n.Pos, std::move(s), std::move(fin));
    return s;
}

}  // namespace brevan::pascal
