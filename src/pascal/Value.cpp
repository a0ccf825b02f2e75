#include "pascal/Value.h"

namespace brevan::pascal {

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

ListBox* ListBox::Clone() const {
    auto* c = new ListBox;
    c->ValueSemantics = ValueSemantics;
    c->Items.resize(Items.size());
    for (size_t i = 0; i < Items.size(); ++i) CopyValue(c->Items[i], Items[i]);
    if (Budget && Budget->Reserve(Counted)) {
        c->Budget = Budget;
        c->Counted = Counted;
    }
    return c;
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
    if (member < 0 || member > 255 || bits.size() < 32) return false;
    return (static_cast<unsigned char>(bits[member >> 3]) >> (member & 7)) & 1;
}

void SetAdd(std::string& bits, int64_t member) {
    if (member < 0 || member > 255) return;
    bits.resize(32, '\0');
    bits[member >> 3] = static_cast<char>(bits[member >> 3] | (1 << (member & 7)));
}

void SetRemove(std::string& bits, int64_t member) {
    if (member < 0 || member > 255 || bits.size() < 32) return;
    bits[member >> 3] = static_cast<char>(bits[member >> 3] & ~(1 << (member & 7)));
}

}  // namespace brevan::pascal
