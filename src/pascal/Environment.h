// What a program is compiled against: the built-in types, the standard
// library, and everything the host registered (constants, types, routines).
// A compiled Program is the reusable result of one compilation.
#pragma once

#include "pascal/Runtime.h"
#include "pascal/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brevan::pascal {

// Routines the compiler turns into dedicated code (generic over types).
enum class Magic : uint8_t {
    None, Length, SetLength, High, Low, Inc, Dec, Ord, Chr, Succ, Pred, SizeOf, Include, Exclude,
    Assigned, Exit, Break, Continue, Min, Max, GetArrayLength, SetArrayLength, Abs,
};

struct Symbol {
    enum class K : uint8_t { Var, Const, Type, Routine, Magic } Kind = K::Var;
    const Type* T = nullptr;
    int Slot = -1;
    bool Global = false;
    bool ByRef = false;  // var parameter: the slot holds a reference
    Value V;             // constants
    Routine* R = nullptr;
    pascal::Magic M = pascal::Magic::None;
};
using SymbolTable = std::unordered_map<std::string, Symbol>;  // upper-case names

struct BuiltinTypes {
    const Type *Byte, *ShortInt, *Word, *SmallInt, *Integer, *Cardinal, *Int64, *UInt64;
    const Type *Single, *Double, *Extended, *Currency;
    const Type *Boolean, *Char, *String, *Variant, *Nil, *Void, *Untyped, *ArrayOfConst, *TDateTime;
};

class Environment {
public:
    // The built-in types and the whole standard library.
    Environment();
    // A layer over another environment (usually StandardEnvironment()):
    // its own registrations come first, the base answers the rest.
    explicit Environment(std::shared_ptr<const Environment> base);
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    SymbolTable Symbols;  // this layer's own names
    BuiltinTypes T{};
    std::shared_ptr<const Environment> Base;

    const Symbol* Find(const std::string& upper) const;

    Type* NewType(TypeKind kind, std::string name = {});
    Routine* NewRoutine();
    ClassInfo* NewClass(const std::string& name, const ClassInfo* parent);
    Signature* NewSignature();

    // Registration by declaration text ("function F(A: Integer): string;").
    // Raises ECompileError for a faulty text or unknown type names.
    Routine* AddRoutine(std::string_view declaration, NativeFn fn);
    // The same without making the routine visible by name (class methods).
    Routine* MakeRoutine(std::string_view declaration, NativeFn fn);
    void AddType(const std::string& name, std::string_view declaration);
    void AddConstant(const std::string& name, const Type* t, Value v);
    void AddMagic(const std::string& name, Magic m);
    const Type* FindType(const std::string& name) const;

private:
    std::vector<std::unique_ptr<Type>> types_;
    std::vector<std::unique_ptr<Routine>> routines_;
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::vector<std::unique_ptr<Signature>> signatures_;
};

// The standard environment of the process, built once and shared read-only.
std::shared_ptr<const Environment> StandardEnvironment();

// The compiled form of a program: run it any number of times.
struct Program {
    std::string Name;
    std::shared_ptr<const Environment> Env;
    std::vector<std::unique_ptr<Type>> Types;
    std::vector<std::unique_ptr<Routine>> Routines;
    std::vector<std::unique_ptr<Signature>> Signatures;
    std::vector<const Type*> GlobalTypes;
    StmtPtr Main;
    // Deepest nesting of expression nodes (runs take native stack for it).
    size_t ExpressionHeight = 0;
};

// Compiles a program text. Raises ECompileError at the first error.
std::unique_ptr<Program> CompileProgram(std::string_view text, std::shared_ptr<const Environment> env);

// Registers the standard library into an environment (Library*.cpp).
void RegisterSystemLibrary(Environment& env);
void RegisterStringLibrary(Environment& env);
void RegisterDateLibrary(Environment& env);
void RegisterVariantLibrary(Environment& env);
void RegisterClassLibrary(Environment& env);

}  // namespace brevan::pascal
