/*
 * Implements the out-of-line parts of run-time values: destruction of nested boxes without
 * recursion, the memory budget's accounting, deep copies of value-semantic lists and the
 * 256-member set bitmap. Reserve and AddOutside call Recount when their quick test fails, and
 * Recount sets Text and Slack again. ListBox::Clone charges both the element units and the text
 * before it copies, and CopyValue calls it for records and static arrays.
 */
#include "pascal/Value.h"

#include "pascal/Errors.h"

#include <algorithm>

namespace brevan::pascal {

// Uses an explicit stack. A child whose last owner was the dying box is emptied here before it
// goes out of scope, so its destructor finds nothing left to descend into; a child that is still
// shared only loses one reference.
void DestroyChildren(Box& dying) {
    std::vector<std::shared_ptr<Box>> pending;
    dying.TakeChildren(pending);
    while (!pending.empty()) {
        std::shared_ptr<Box> next = std::move(pending.back());
        pending.pop_back();
        // the last reference: empty it here, so its own destructor has nothing left to recurse into
        if (next.use_count() == 1) next->TakeChildren(pending);
    }
}

bool MemoryBudget::Reserve(size_t units) {
    // Dividing first rules out overflow in units * kUnit: with Limit 640, at most 10 units pass.
    if (units > Limit / kUnit) return false;
    size_t bytes = units * kUnit;
    // The first test keeps the subtraction from wrapping when the run already holds more than the
    // limit.
    if (Total() + Pending > Limit || bytes > Limit - Total() - Pending) {
        // A refusal depends only on a fresh count, since Pending may include text that has since
        // been freed.
        if (!Recount() || bytes > Limit - Total()) return false;
    }
    Held += bytes;
    return true;
}

bool MemoryBudget::AddOutside(size_t bytes) {
    // min keeps the subtraction from wrapping when Total is above Limit.
    if (bytes > Limit - std::min(Limit, Total())) {
        if (!Recount() || bytes > Limit - Total()) return false;
    }
    Outside += bytes;
    return true;
}

bool MemoryBudget::Recount() {
    if (CountText) {
        Text = CountText(Owner);
    } else {
        // Without CountText, pending text is added to Text, stopping at SIZE_MAX instead of
        // wrapping.
        Text = Text + Pending < Text ? SIZE_MAX : Text + Pending;
    }
    Pending = 0;
    // Total() < Text can only mean that Held + Outside + Text wrapped around.
    if (Total() > Limit || Total() < Text) {
        Slack = 0;
        return false;
    }
    // Slack is what is left, but at least Limit/16: with Limit 1600 and Total 1550 it is 100, not
    // 50.
    Slack = std::max(Limit - Total(), Limit / 16);
    return true;
}

ListBox* ListBox::Clone() const {
    auto c = std::make_unique<ListBox>();
    c->ValueSemantics = ValueSemantics;
    if (Budget) {
        // c already owns the reserved units, so if the text charge below throws, the ListBox
        // destructor releases them again.
        if (!Budget->Reserve(Counted)) throw ERuntimeError(ErrorCode::erOutOfMemory, "");
        c->Budget = Budget;
        c->Counted = Counted;
    }
    size_t text = 0;
    for (const Value& v : Items) text += v.S.size();
    if (Budget && !Budget->AddText(text)) throw ERuntimeError(ErrorCode::erOutOfMemory, "");
    c->Items.resize(Items.size());
    // CopyValue clones nested value-semantic lists too, so a record inside a record is copied
    // deeply.
    for (size_t i = 0; i < Items.size(); ++i) CopyValue(c->Items[i], Items[i]);
    return c.release();
}

void CopyValue(Value& dst, const Value& src) {
    if (&dst == &src) return;
    if (src.T == VT::List && src.H && AsList(src)->ValueSemantics) {
        dst.T = VT::List;
        dst.H.reset(AsList(src)->Clone());
        return;
    }
    dst.T = src.T;
    dst.I = src.I;
    dst.S = src.S;
    dst.H = src.H;
}

bool SetHas(const std::string& bits, int64_t member) {
    // Members are 0..255, in byte member >> 3 at bit member & 7 (member 10 is bit 2 of byte 1); a
    // bitmap under 32 bytes is the empty set.
    if (member < 0 || member > 255 || bits.size() < 32) return false;
    return (static_cast<unsigned char>(bits[member >> 3]) >> (member & 7)) & 1;
}

void SetAdd(std::string& bits, int64_t member) {
    if (member < 0 || member > 255) return;
    // resize grows an empty set to 32 zero bytes and leaves a full bitmap unchanged.
    bits.resize(32, '\0');
    bits[member >> 3] = static_cast<char>(bits[member >> 3] | (1 << (member & 7)));
}

void SetRemove(std::string& bits, int64_t member) {
    if (member < 0 || member > 255 || bits.size() < 32) return;
    bits[member >> 3] = static_cast<char>(bits[member >> 3] & ~(1 << (member & 7)));
}

}  // namespace brevan::pascal
