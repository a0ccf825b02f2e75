/*
 * Builds the symbol tables that programs compile against and owns every type, routine, signature
 * and class made for them. The default constructor creates the built-in types, binds their names
 * and aliases, adds the magic routines and a few constants, then runs the standard library
 * registrations. The layered constructor shares the base's built-in types, and Find searches this
 * layer first and then each Base in turn. The Add functions parse declaration text, resolve it
 * with a Compiler that has no Program, and store the result under the upper-cased name. Objects
 * are kept in vectors of unique_ptr, so the raw pointers handed out stay valid as long as the
 * environment lives.
 */
#include "pascal/Environment.h"

#include "pascal/Compiler.h"
#include "pascal/Parser.h"

#include "rtl/StrUtils.h"

namespace brevan::pascal {

Environment::Environment() {
    auto intType = [&](const char* name, IntKind k) {
        Type* t = NewType(TypeKind::Integer, name);
        t->Int = k;
        return t;
    };
    auto realType = [&](const char* name, RealKind k) {
        Type* t = NewType(TypeKind::Real, name);
        t->RealK = k;
        return t;
    };
    T.Byte = intType("Byte", IntKind::Byte);
    T.ShortInt = intType("ShortInt", IntKind::ShortInt);
    T.Word = intType("Word", IntKind::Word);
    T.SmallInt = intType("SmallInt", IntKind::SmallInt);
    T.Integer = intType("Integer", IntKind::Integer);
    T.Cardinal = intType("Cardinal", IntKind::Cardinal);
    T.Int64 = intType("Int64", IntKind::Int64);
    T.UInt64 = intType("UInt64", IntKind::UInt64);
    T.Single = realType("Single", RealKind::Single);
    T.Double = realType("Double", RealKind::Double);
    T.Extended = realType("Extended", RealKind::Extended);
    T.Currency = realType("Currency", RealKind::Currency);
    // TDateTime is its own Type object with Double storage, so it differs from Double by pointer
    // even though both use RealKind::Double.
    T.TDateTime = realType("TDateTime", RealKind::Double);
    T.Boolean = NewType(TypeKind::Boolean, "Boolean");
    T.Char = NewType(TypeKind::Char, "Char");
    T.String = NewType(TypeKind::String, "String");
    T.Variant = NewType(TypeKind::Variant, "Variant");
    T.Nil = NewType(TypeKind::Nil, "nil");
    // Void and Untyped are two distinct objects of the same kind with empty names, so they can
    // only be told apart by pointer.
    T.Void = NewType(TypeKind::Untyped, "");
    T.Untyped = NewType(TypeKind::Untyped, "");
    // The array-of-const type is a dynamic array whose elements are Variants.
    Type* aoc = NewType(TypeKind::DynArray, "array of const");
    aoc->Elem = T.Variant;
    T.ArrayOfConst = aoc;

    // Stores the name upper-cased, because Find compares names exactly and expects callers to
    // upper-case them first.
    auto alias = [&](const char* name, const Type* t) {
        Symbol& s = Symbols[UpperCase(name)];
        s.Kind = Symbol::K::Type;
        s.T = t;
    };
    // Each built-in type in this list is reachable under its own name; Nil, Void, Untyped and
    // ArrayOfConst get no name symbol.
    for (const Type* t : {T.Byte, T.ShortInt, T.Word, T.SmallInt, T.Integer, T.Cardinal, T.Int64, T.UInt64, T.Single,
                          T.Double, T.Extended, T.Currency, T.TDateTime, T.Boolean, T.Char, T.String, T.Variant})
        alias(t->Name.c_str(), t);
    // Aliases share the Type object, so LongInt and Integer are one type by pointer, with the name
    // Integer.
    alias("LongInt", T.Integer);
    alias("LongWord", T.Cardinal);
    alias("WideChar", T.Char);
    alias("AnsiChar", T.Char);
    alias("AnsiString", T.String);
    alias("WideString", T.String);
    alias("UnicodeString", T.String);
    alias("PChar", T.String);
    alias("OleVariant", T.Variant);
    alias("Real", T.Double);
    alias("NativeInt", T.Integer);
    alias("TDate", T.TDateTime);
    alias("TTime", T.TDateTime);

    struct MagicName {
        const char* Name;
        Magic M;
    };
    const MagicName magics[] = {
        {"Length", Magic::Length}, {"SetLength", Magic::SetLength}, {"High", Magic::High}, {"Low", Magic::Low},
        {"Inc", Magic::Inc}, {"Dec", Magic::Dec}, {"Ord", Magic::Ord}, {"Chr", Magic::Chr}, {"Succ", Magic::Succ},
        {"Pred", Magic::Pred}, {"SizeOf", Magic::SizeOf}, {"Include", Magic::Include},
        {"Exclude", Magic::Exclude}, {"Assigned", Magic::Assigned}, {"Exit", Magic::Exit},
        {"Break", Magic::Break}, {"Continue", Magic::Continue}, {"Min", Magic::Min}, {"Max", Magic::Max},
        {"GetArrayLength", Magic::GetArrayLength}, {"SetArrayLength", Magic::SetArrayLength}, {"Abs", Magic::Abs},
    };
    // Each magic name becomes a Magic symbol; a later AddRoutine or AddConstant under the same
    // name resets and replaces the entry.
    for (const auto& m : magics) AddMagic(m.Name, m.M);

    AddConstant("True", T.Boolean, Value::Bool(true));
    AddConstant("False", T.Boolean, Value::Bool(false));
    AddConstant("MaxInt", T.Integer, Value::Int(2147483647));

    // Runs after the built-ins, so the libraries can name the built-in types in their declaration
    // texts, and any name they reuse overrides the earlier entry.
    RegisterSystemLibrary(*this);
    RegisterStringLibrary(*this);
    RegisterVariantLibrary(*this);
    RegisterDateLibrary(*this);
    RegisterClassLibrary(*this);
}

// Copies only the base's built-in type pointers; Symbols starts empty, and the shared_ptr keeps
// the base alive for as long as this layer.
Environment::Environment(std::shared_ptr<const Environment> base) : T(base->T), Base(std::move(base)) {}

// The first layer that has the name wins, so a layer can shadow a base name; null if no layer has
// it.
const Symbol* Environment::Find(const std::string& upper) const {
    for (const Environment* e = this; e; e = e->Base.get()) {
        auto it = e->Symbols.find(upper);
        if (it != e->Symbols.end()) return &it->second;
    }
    return nullptr;
}

// A function-local static: the standard environment is built on the first call only, and every
// call returns the same shared object.
std::shared_ptr<const Environment> StandardEnvironment() {
    static const std::shared_ptr<const Environment> standard = std::make_shared<Environment>();
    return standard;
}

Type* Environment::NewType(TypeKind kind, std::string name) {
    types_.push_back(std::make_unique<Type>(kind, std::move(name)));
    return types_.back().get();
}

Routine* Environment::NewRoutine() {
    routines_.push_back(std::make_unique<Routine>());
    return routines_.back().get();
}

Signature* Environment::NewSignature() {
    signatures_.push_back(std::make_unique<Signature>());
    return signatures_.back().get();
}

// Links the ClassInfo and its Class type to each other and makes the class name a type symbol in
// this layer.
ClassInfo* Environment::NewClass(const std::string& name, const ClassInfo* parent) {
    classes_.push_back(std::make_unique<ClassInfo>());
    ClassInfo* c = classes_.back().get();
    c->Name = name;
    c->Parent = parent;
    Type* t = NewType(TypeKind::Class, name);
    t->Class = c;
    c->ClassType = t;
    Symbol& s = Symbols[UpperCase(name)];
    s.Kind = Symbol::K::Type;
    s.T = t;
    return c;
}

// The header's text is the routine name and its first child is the signature, resolved against
// this environment; Defined is set because the native function serves as the body.
Routine* Environment::MakeRoutine(std::string_view declaration, NativeFn fn) {
    AstPtr header = ParseRoutineHeader(declaration);
    Routine* r = NewRoutine();
    r->Name = header->Text;
    Compiler c(*this, nullptr);
    c.ResolveSignature(*header->Kid(0), r->Sig);
    r->Native = std::move(fn);
    r->Defined = true;
    return r;
}

Routine* Environment::AddRoutine(std::string_view declaration, NativeFn fn) {
    Routine* r = MakeRoutine(declaration, std::move(fn));
    // Resets the entry first, so a previous constant, type or magic of that name is fully
    // replaced; procedures get T.Void as their symbol type.
    Symbol& s = Symbols[UpperCase(r->Name)];
    s = Symbol{};
    s.Kind = Symbol::K::Routine;
    s.R = r;
    s.T = r->Sig.Result ? r->Sig.Result : T.Void;
    return r;
}

void Environment::AddType(const std::string& name, std::string_view declaration) {
    AstPtr node = ParseTypeText(declaration);
    Compiler c(*this, nullptr);
    const Type* t = c.ResolveType(*node, name);
    // A structured declaration, or an unnamed type, takes the registered name; when the text is a
    // bare type name, the existing type keeps its own name and the new name becomes an alias.
    if (t->Name.empty() || node->Kind != Ast::TypeName) const_cast<Type*>(t)->Name = name;
    Symbol& s = Symbols[UpperCase(name)];
    s = Symbol{};
    s.Kind = Symbol::K::Type;
    s.T = t;
}

void Environment::AddConstant(const std::string& name, const Type* t, Value v) {
    Symbol& s = Symbols[UpperCase(name)];
    s = Symbol{};
    s.Kind = Symbol::K::Const;
    s.T = t;
    s.V = std::move(v);
}

void Environment::AddMagic(const std::string& name, Magic m) {
    Symbol& s = Symbols[UpperCase(name)];
    s = Symbol{};
    s.Kind = Symbol::K::Magic;
    s.M = m;
}

// Gives null both for unknown names and for names bound to something other than a type.
const Type* Environment::FindType(const std::string& name) const {
    const Symbol* s = Find(UpperCase(name));
    return s && s->Kind == Symbol::K::Type ? s->T : nullptr;
}

}  // namespace brevan::pascal
