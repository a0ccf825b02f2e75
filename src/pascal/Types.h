// Static types of the script language, routine signatures and the classes
// the library offers to scripts.
#pragma once

#include "pascal/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brevan::pascal {

enum class TypeKind : uint8_t {
    Integer, Real, Boolean, Char, String, Variant, Enum, Set, StaticArray, DynArray, Record,
    Proc, Class, Nil, Untyped,
};

// Integer kinds by storage: values wrap to their width on assignment.
enum class IntKind : uint8_t { Byte, ShortInt, Word, SmallInt, Integer, Cardinal, Int64, UInt64 };
enum class RealKind : uint8_t { Single, Double, Extended, Currency };

struct Type;
struct Signature;
struct ClassInfo;

struct RecordField {
    std::string Name;
    const Type* FieldType;
};

struct Type {
    TypeKind Kind;
    std::string Name;
    IntKind Int = IntKind::Integer;
    RealKind RealK = RealKind::Double;
    const Type* Elem = nullptr;          // arrays, sets
    int64_t Lo = 0, Hi = -1;             // static array bounds; enum: 0..count-1
    std::vector<std::string> Members;    // enumeration members
    std::vector<RecordField> Fields;     // record fields
    const Signature* Sig = nullptr;      // procedural types
    const ClassInfo* Class = nullptr;    // class types

    explicit Type(TypeKind kind, std::string name = {}) : Kind(kind), Name(std::move(name)) {}
    bool IsOrdinal() const {
        return Kind == TypeKind::Integer || Kind == TypeKind::Boolean || Kind == TypeKind::Char ||
               Kind == TypeKind::Enum;
    }
    bool IsNumber() const { return Kind == TypeKind::Integer || Kind == TypeKind::Real; }
    bool IsText() const { return Kind == TypeKind::String || Kind == TypeKind::Char; }
    // 64-bit arithmetic (Int64, UInt64, Cardinal); the others compute in 32 bits.
    bool IsWide() const {
        return Kind == TypeKind::Integer &&
               (Int == IntKind::Int64 || Int == IntKind::UInt64 || Int == IntKind::Cardinal);
    }
    int FieldIndex(const std::string& upperName) const;
};

enum class ParamMode : uint8_t { Value, Const, Var, Out };

struct Param {
    std::string Name;
    ParamMode Mode = ParamMode::Value;
    const Type* ParamType = nullptr;  // Untyped for untyped var parameters
    bool ByRef() const { return Mode == ParamMode::Var || Mode == ParamMode::Out; }
};

struct Signature {
    std::vector<Param> Params;
    const Type* Result = nullptr;  // none for procedures
};

// A routine fits a procedural type with the same parameters and result.
bool SameSignature(const Signature& a, const Signature& b);

struct Ctx;
struct Stmt;

// One call of a native routine: arguments in parameter order (var
// parameters point at the caller's storage), and the result slot. Value
// arguments may be the caller's own variables: read them, never change them.
// A native raises brevan::Exception (or any std::exception) to fail; the
// script sees erException with the exception's message.
struct NativeCall {
    Value** Args;
    size_t Count;
    Value& Result;
    Ctx& C;
    Value& Arg(size_t i) const { return *Args[i]; }
    const std::string& Str(size_t i) const { return Args[i]->S; }
    int64_t Int(size_t i) const { return Args[i]->I; }
    double Real(size_t i) const { return Args[i]->D; }
    bool Bool(size_t i) const { return Args[i]->I != 0; }
};
using NativeFn = std::function<void(NativeCall&)>;

// A routine: script code (Body, frame layout) or native code.
struct Routine {
    std::string Name;
    Signature Sig;
    NativeFn Native;
    // script routines
    std::unique_ptr<Stmt> Body;
    std::vector<const Type*> SlotTypes;  // parameters first, then Result, then locals
    std::vector<uint8_t> SlotPlain;      // 1: the slot never holds a string or a box
    std::vector<VT> SlotTag;             // starting tag of the plain slots
    bool AllPlain = false;               // nothing to give back when a call ends
    int ResultSlot = -1;
    bool Defined = false;
    ~Routine();
};

// Value helpers that know the static type.
Value DefaultValue(const Type* t, const std::shared_ptr<MemoryBudget>& budget);
void InitSlot(Value& slot, const Type* t, const std::shared_ptr<MemoryBudget>& budget);
inline int64_t WrapInt(IntKind kind, int64_t v) {
    switch (kind) {
        case IntKind::Byte: return static_cast<uint8_t>(v);
        case IntKind::ShortInt: return static_cast<int8_t>(v);
        case IntKind::Word: return static_cast<uint16_t>(v);
        case IntKind::SmallInt: return static_cast<int16_t>(v);
        case IntKind::Integer: return static_cast<int32_t>(v);
        case IntKind::Cardinal: return static_cast<uint32_t>(v);
        default: return v;
    }
}

// Library classes: methods are native routines whose first argument is the
// object; properties are read and written through native routines.
struct PropertyInfo {
    std::string Name;
    const Type* PropType = nullptr;
    const Type* IndexType = nullptr;  // indexed properties (Strings[i], Values[name])
    const Routine* Getter = nullptr;   // (Self [, Index]) -> value
    const Routine* Setter = nullptr;   // (Self, [Index,] Value)
};

struct ClassInfo {
    std::string Name;
    const ClassInfo* Parent = nullptr;
    const Type* ClassType = nullptr;
    std::map<std::string, const Routine*> Methods;      // upper-case names
    std::map<std::string, PropertyInfo> Properties;     // upper-case names
    std::string DefaultProperty;                        // upper-case
    // Creates an instance; the call holds the constructor's arguments.
    std::function<std::shared_ptr<ObjectBox>(NativeCall&)> Construct;
    const Routine* FindMethod(const std::string& upper) const;
    const PropertyInfo* FindProperty(const std::string& upper) const;
    // The default (array) property of the class or of its nearest ancestor.
    const PropertyInfo* DefaultPropertyInfo() const;
    bool InheritsFrom(const ClassInfo* other) const;
};

}  // namespace brevan::pascal
