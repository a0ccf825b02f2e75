// Run-time values. Every variable slot holds one Value; the static type of
// the slot decides which members are meaningful, and the tag keeps a Variant
// self-describing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brevan::pascal {

enum class VT : uint8_t {
    Empty,   // unassigned Variant
    Null,    // Null Variant
    Int,     // integers, Char, enumerations (I)
    Real,    // real numbers, TDateTime (D)
    Bool,    // Boolean (I = 0 or 1)
    Str,     // string (S)
    Set,     // set: S holds a 32-byte bitmap, empty means no member
    List,    // record, static or dynamic array (H is a ListBox; none = empty dynamic array)
    Object,  // class instance (H is an ObjectBox; none = nil)
    Proc,    // routine reference (P)
    Ref,     // var parameter: Ref points at the caller's storage
};

struct Box {
    virtual ~Box() = default;
    // Moves out the boxes this one holds (see DestroyChildren).
    virtual void TakeChildren(std::vector<std::shared_ptr<Box>>& out) {}
};

// Frees what a dying box holds one box at a time instead of recursively, so
// that a long chain of nested arrays or lists cannot exhaust the stack.
// Called first thing in the destructor of every box that holds boxes.
void DestroyChildren(Box& dying);

struct Value {
    VT T = VT::Empty;
    union {
        int64_t I = 0;
        double D;
        Value* Ref;
        const void* P;
    };
    // Code that changes S of a string Value in place, other than by assigning
    // a whole Value, sets I to 0: I marks long strings known to be pure ASCII
    // (AsciiValue in ScriptText.h).
    std::string S;
    std::shared_ptr<Box> H;

    Value() = default;
    static Value Int(int64_t v) { Value x; x.T = VT::Int; x.I = v; return x; }
    static Value Real(double v) { Value x; x.T = VT::Real; x.D = v; return x; }
    static Value Bool(bool v) { Value x; x.T = VT::Bool; x.I = v ? 1 : 0; return x; }
    static Value Str(std::string v) { Value x; x.T = VT::Str; x.S = std::move(v); return x; }
    static Value Null() { Value x; x.T = VT::Null; return x; }

    // The slot a var parameter refers to, or the value itself.
    Value& Deref() { return T == VT::Ref ? *Ref : *this; }
    const Value& Deref() const { return T == VT::Ref ? *Ref : *this; }
};

// The memory one program run may hold, in bytes, so that a runaway script
// ends with "Out Of Memory" instead of exhausting the process. Elements of
// records, arrays and string lists are counted exactly as they are made and
// freed, in units of 64 bytes. Text is counted lazily: the bytes of text made
// or stored add up in Pending, and once that passes the slack left at the
// last count, CountText measures the text the run really holds (strings die
// without telling anyone). The amount a run holds thus stays within the
// limit plus a sixteenth of it, and a count is paid for by at least that
// sixteenth of new text.
struct MemoryBudget {
    static constexpr size_t kUnit = 64;
    size_t Limit = 0;
    size_t Held = 0;     // elements and list items
    size_t Outside = 0;  // what the host keeps for the run (the output of Write)
    size_t Text = 0;     // text found by the last count
    size_t Pending = 0;  // text made or stored since
    size_t Slack = 0;    // Pending that starts the next count
    // Measures the text of the run; without it text counts as it is made.
    size_t (*CountText)(void* owner) = nullptr;
    void* Owner = nullptr;

    explicit MemoryBudget(size_t limit = SIZE_MAX) : Limit(limit), Slack(limit) {}
    // Elements, by units; false when they do not fit.
    bool Reserve(size_t units);
    void Release(size_t units) {
        size_t bytes = units > Held / kUnit ? Held : units * kUnit;
        Held -= bytes;
    }
    // Text; false when the run holds more than the limit.
    bool AddText(size_t bytes) {
        Pending += bytes;
        return Pending <= Slack || Recount();
    }
    // Bytes the host keeps for the run until it ends.
    bool AddOutside(size_t bytes);
    // Measures the text now; false when the run holds more than the limit.
    bool Recount();
    size_t Total() const { return Held + Outside + Text; }
};

// Records and arrays. Records and static arrays copy on assignment
// (ValueSemantics); dynamic arrays are shared references.
struct ListBox : Box {
    std::vector<Value> Items;
    bool ValueSemantics = false;
    std::shared_ptr<MemoryBudget> Budget;
    size_t Counted = 0;

    ~ListBox() override {
        DestroyChildren(*this);
        if (Budget) Budget->Release(Counted);
    }
    void TakeChildren(std::vector<std::shared_ptr<Box>>& out) override {
        for (Value& v : Items)
            if (v.H) out.push_back(std::move(v.H));
    }
    // A deep copy charged to the budget; raises erOutOfMemory when it does not fit.
    ListBox* Clone() const;
};

// Native objects behind script class instances.
struct ObjectBox : Box {
    const struct ClassInfo* Class = nullptr;
    bool Freed = false;
};

// Deep copy of value-semantic records and static arrays; other values copy
// as they are (strings by value, dynamic arrays and objects by reference).
void CopyValue(Value& dst, const Value& src);
inline ListBox* AsList(const Value& v) { return static_cast<ListBox*>(v.H.get()); }

// Variant conversions by the value's tag (Variants.cpp). Null reads as an
// empty text and raises erNullVariantError for the other targets.
int64_t VariantToInt(const Value& v);
double VariantToReal(const Value& v);
std::string VariantToStr(const Value& v);
bool VariantToBool(const Value& v);

// Sets: membership in the 32-byte bitmap.
bool SetHas(const std::string& bits, int64_t member);
void SetAdd(std::string& bits, int64_t member);
void SetRemove(std::string& bits, int64_t member);

}  // namespace brevan::pascal
