/*
 * Runs the case and try..except statements. CaseStmt::Exec evaluates the selector once and tests
 * the labels in branch order; a string case reads the constant label pointers that Prepare fills
 * in, so Prepare has to run before the first Exec. TryExceptStmt::Exec turns any caught exception
 * into an error code and text, shows them through the context while the handler runs, then puts
 * back the values of any enclosing handler.
 */
#include "pascal/StmtNodes.h"

namespace brevan::pascal {

Flow CaseStmt::Exec(Ctx& c) const {
    c.Pos = Pos;
    Value sel;
    Sel->Eval(c, sel);
    for (const auto& b : Branches) {
        for (size_t i = 0; i < b.Lo.size(); ++i) {
            bool hit;
            switch (Kind) {
                case 0: {
                    int64_t lo = b.Lo[i]->Int(c);
                    // Label bounds are evaluated at each test, and only until a branch matches; a
                    // range lo..hi includes both ends.
                    hit = b.Hi[i] ? (sel.I >= lo && sel.I <= b.Hi[i]->Int(c)) : sel.I == lo;
                    break;
                }
                case 1: {
                    double lo = b.Lo[i]->Real(c);
                    hit = b.Hi[i] ? (sel.D >= lo && sel.D <= b.Hi[i]->Real(c)) : sel.D == lo;
                    break;
                }
                case 2: {
                    // A constant label is compared with its stored string in place, with no copy;
                    // ranges and computed labels go through Str.
                    if (b.Text[i] && !b.Hi[i]) {
                        hit = sel.S == *b.Text[i];
                        break;
                    }
                    std::string lo = b.Lo[i]->Str(c);
                    hit = b.Hi[i] ? (sel.S >= lo && sel.S <= b.Hi[i]->Str(c)) : sel.S == lo;
                    break;
                }
                default: {
                    Value lo;
                    b.Lo[i]->Eval(c, lo);
                    if (b.Hi[i]) {
                        Value hi;
                        b.Hi[i]->Eval(c, hi);
                        hit = VariantBinary(BinOp::Ge, sel, lo).I && VariantBinary(BinOp::Le, sel, hi).I;
                    } else {
                        hit = VariantBinary(BinOp::Eq, sel, lo).I != 0;
                    }
                }
            }
            if (hit) return b.Body ? b.Body->Exec(c) : Flow::Normal;
        }
    }
    return Else ? Else->Exec(c) : Flow::Normal;
}

void CaseStmt::Prepare() {
    for (auto& b : Branches) {
        b.Text.clear();
        for (const auto& lo : b.Lo) {
            auto* k = dynamic_cast<const ConstExpr*>(lo.get());
            // Text gets one entry per label, so it stays in step with Lo; each pointer aims into
            // the ConstExpr that Lo owns.
            b.Text.push_back(k && Kind == 2 ? &k->V.S : nullptr);
        }
    }
}

Flow TryExceptStmt::Exec(Ctx& c) const {
    ErrorCode code;
    std::string param;
    try {
        return Body->Exec(c);
    } catch (const ERuntimeError& e) {
        code = e.Code;
        param = e.Param;
    } catch (const std::exception& e) {
        ERuntimeError re = ToRuntimeError(e);
        code = re.Code;
        param = re.Param;
    }
    // The outer state is saved so that a try..except nested inside a handler does not leave its
    // own error visible after it ends.
    ErrorCode savedCode = c.ExCode;
    std::string savedParam = std::move(c.ExParam);
    SourcePos savedPos = c.ExPos;
    c.ExCode = code;
    c.ExParam = std::move(param);
    // ExPos takes c.Pos, the position the failing statement last recorded.
    c.ExPos = c.Pos;
    // The destructor restores the saved state on every way out of the handler: normal end, a flow
    // result or a new exception.
    struct Restore {
        Ctx& c;
        ErrorCode code;
        std::string& param;
        SourcePos pos;
        ~Restore() {
            c.ExCode = code;
            c.ExParam = std::move(param);
            c.ExPos = pos;
        }
    } restore{c, savedCode, savedParam, savedPos};
    return Handler->Exec(c);
}

}  // namespace brevan::pascal
