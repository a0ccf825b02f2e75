// The classes scripts may create: TObject, TPersistent, TComponent and the
// string lists (on the rtl TStringList).
#include "pascal/Library.h"
#include "pascal/ScriptFiles.h"

#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

#include <unordered_map>

namespace brevan::pascal {

namespace {

// A component box keeps a strong handle to each component it owns and only a weak handle to its
// own owner, so an owner and its child never keep each other alive through a cycle of shared
// pointers.
struct ComponentBox : ObjectBox {
    std::string Name;
    int64_t Tag = 0;
    std::weak_ptr<Box> Owner;
    std::vector<std::shared_ptr<Box>> Components;

    // DestroyChildren receives the box itself before its members are destroyed.
    ~ComponentBox() override { DestroyChildren(*this); }
    // Moves every owned component handle into out and leaves Components empty, so this box no
    // longer holds any of them.
    void TakeChildren(std::vector<std::shared_ptr<Box>>& out) override {
        for (auto& b : Components) out.push_back(std::move(b));
        Components.clear();
    }
};

// Items count against the run's memory budget by size: one unit per item
// and per 64 bytes of text.
struct StringListBox : ObjectBox {
    TStringList List;
    // keeps the objects put beside the items alive while the list lives
    std::unordered_map<const void*, std::shared_ptr<Box>> Kept;
    // The run's budget, copied from the call context when the list is made; when it is null,
    // Charge, Refund and Recount only keep Counted up to date.
    std::shared_ptr<MemoryBudget> Budget;
    // Units this list has reserved from the budget; the destructor and Free hand all of them back.
    size_t Counted = 0;

    // Releasing Counted after DestroyChildren returns whatever the list still holds to the shared
    // budget.
    ~StringListBox() override {
        DestroyChildren(*this);
        if (Budget) Budget->Release(Counted);
    }
    // Moves the kept object handles out and empties Kept, the same hand-over ComponentBox makes
    // with its components.
    void TakeChildren(std::vector<std::shared_ptr<Box>>& out) override {
        for (auto& [key, b] : Kept) out.push_back(std::move(b));
        Kept.clear();
    }
    // One unit plus one per full 64 bytes: an empty or 3-byte item costs 1, a 64-byte item costs
    // 2, a 130-byte item costs 3.
    static size_t Units(const std::string& s) { return 1 + s.size() / 64; }
    // Reserves before the list changes: when the budget refuses, erOutOfMemory is raised and
    // Counted is left as it was, so callers charge first and add the item after.
    void Charge(size_t units) {
        if (Budget && !Budget->Reserve(units)) throw ERuntimeError(ErrorCode::erOutOfMemory, "");
        Counted += units;
    }
    // Clamped to Counted so the count cannot wrap below zero: with Counted 3, a refund of 5
    // releases only 3.
    void Refund(size_t units) {
        units = std::min(units, Counted);
        if (Budget) Budget->Release(units);
        Counted -= units;
    }
    // After a change of many items: charge the new total, or empty the list.
    void Recount() {
        // Sums the cost of every item as it now stands, then settles only the difference with the
        // budget. With Counted 5 and a new total of 3, 2 units are released; with a total of 8, 3
        // more are reserved.
        size_t total = 0;
        for (int i = 0; i < List.Count(); ++i) total += Units(List[i]);
        if (total > Counted) {
            if (Budget && !Budget->Reserve(total - Counted)) {
                // When the growth cannot be reserved, the list is emptied, its objects are dropped
                // and all its units are refunded before the error is raised, so an uncounted list
                // never stays behind.
                List.Clear();
                Kept.clear();
                Refund(Counted);
                throw ERuntimeError(ErrorCode::erOutOfMemory, "");
            }
        } else if (Budget) {
            Budget->Release(Counted - total);
        }
        // Only reached on success; on the failure path Refund has already set Counted to 0.
        Counted = total;
    }
};

// Argument 0 is always the Self handle that ClassBuilder puts first. A null handle, an object of
// another class and a freed object all raise erNullPointerException.
template <class T>
T& Self(NativeCall& c) {
    auto* obj = dynamic_cast<T*>(c.Arg(0).H.get());
    if (!obj || obj->Freed) throw ERuntimeError(ErrorCode::erNullPointerException, "");
    return *obj;
}

TStringList& List(NativeCall& c) { return Self<StringListBox>(c).List; }
StringListBox& ListOf(NativeCall& c) { return Self<StringListBox>(c); }

// cppcheck-suppress constParameterCallback ; the constructor a script class registers: every constructor of the table takes the call the same way
std::shared_ptr<ObjectBox> NewStringList(NativeCall& c) {
    // Every list shares the budget of the run that creates it.
    auto box = std::make_shared<StringListBox>();
    box->Budget = c.C.Budget;
    return box;
}

// Runs a change of many items, then charges the list's new size.
template <class F>
void Bulk(NativeCall& c, F change) {
    // The change runs first and Recount after it, so items added or removed in bulk are charged or
    // refunded together; if the change throws, no recount happens.
    StringListBox& b = ListOf(c);
    change(b.List);
    b.Recount();
}

// Narrows the 64-bit script integer to the int indexes that TStringList takes.
int Index(NativeCall& c, size_t i) { return static_cast<int>(c.Int(i)); }

// Native string-list errors keep their text; they reach scripts as exceptions.
void SetObject(NativeCall& c, StringListBox& box, int index, const Value& obj) {
    // The raw pointer of the handle is the key both in the list and in Kept; a nil object stores a
    // null key and adds no Kept entry.
    const void* key = obj.H.get();
    // a list holding itself would never be freed
    if (key && key != &box) box.Kept[key] = obj.H;
    // The list itself holds only the raw key; the shared handle in Kept is what keeps the object
    // alive.
    box.List.PutObject(index, const_cast<void*>(key));
}

// A key with no Kept entry, such as null or the list itself, reads back as a nil object.
void GetObject(NativeCall& c, StringListBox& box, void* key) {
    c.Result.T = VT::Object;
    auto it = box.Kept.find(key);
    c.Result.H = it == box.Kept.end() ? nullptr : it->second;
}

// The separators of a string list are single bytes: an ASCII Char.
char CharArg(NativeCall& c, size_t i) {
    // Accepts codes 0 to 127 only; 200 or -1 raise ErOutOfRange.
    int64_t ch = c.Int(i);
    if (ch < 0 || ch >= 0x80) throw ERuntimeError(ErrorCode::ErOutOfRange, "");
    return static_cast<char>(ch);
}

// Adds native methods and properties to one class so that each receives Self as argument 0.
class ClassBuilder {
public:
    ClassBuilder(Environment& env, ClassInfo* cls) : env_(env), cls_(cls) {}

    // "function Add(S: string): Integer": Self comes first.
    void Method(const char* decl, NativeFn fn) {
        Routine* r = env_.MakeRoutine(decl, std::move(fn));
        // Self goes in front of the declared parameters, so S in "Add(S: string)" is argument 1.
        r->Sig.Params.insert(r->Sig.Params.begin(), Param{"Self", ParamMode::Value, cls_->ClassType});
        // Methods are stored under the upper-case name; a second method with the same name
        // replaces the first.
        cls_->Methods[UpperCase(r->Name)] = r;
    }

    // The getter takes Self, then Index when index is given; the setter takes the same and then
    // Value. So a setter's value is argument 1 without an index and argument 2 with one. A null
    // get or set leaves no accessor on that side.
    void Property(const char* name, const Type* t, const Type* index, NativeFn get, NativeFn set) {
        PropertyInfo p;
        p.Name = name;
        p.PropType = t;
        p.IndexType = index;
        if (get) {
            Routine* r = NewAccessor(std::string(name), std::move(get));
            r->Sig.Params.push_back({"Self", ParamMode::Value, cls_->ClassType});
            if (index) r->Sig.Params.push_back({"Index", ParamMode::Value, index});
            r->Sig.Result = t;
            p.Getter = r;
        }
        if (set) {
            Routine* r = NewAccessor(std::string(name), std::move(set));
            r->Sig.Params.push_back({"Self", ParamMode::Value, cls_->ClassType});
            if (index) r->Sig.Params.push_back({"Index", ParamMode::Value, index});
            r->Sig.Params.push_back({"Value", ParamMode::Value, t});
            p.Setter = r;
        }
        cls_->Properties[UpperCase(name)] = p;
    }

private:
    // Accessors are built without declaration text, so Property fills in their parameters and
    // result itself.
    Routine* NewAccessor(std::string name, NativeFn fn) {
        Routine* r = env_.NewRoutine();
        r->Name = std::move(name);
        r->Native = std::move(fn);
        r->Defined = true;
        return r;
    }
    Environment& env_;
    ClassInfo* cls_;
};

}  // namespace

void RegisterClassLibrary(Environment& env) {
    const BuiltinTypes& T = env.T;
    // Duplicates casts this type's ordinal straight to TDuplicates, so the order dupIgnore,
    // dupAccept, dupError must match the values of that enum.
    env.AddType("TDuplicates", "(dupIgnore, dupAccept, dupError)");
    const Type* dupType = env.FindType("TDuplicates");

    ClassInfo* object = env.NewClass("TObject", nullptr);
    object->Construct = [](NativeCall&) { return std::make_shared<ObjectBox>(); };
    ClassBuilder ob(env, object);
    // A nil handle does nothing. Freed makes every later Self call raise, while the box stays in
    // memory for as long as handles refer to it; a string list drops its items and objects and
    // refunds its units, and a component drops its owned components.
    ob.Method("procedure Free", [](NativeCall& c) {
        auto* obj = static_cast<ObjectBox*>(c.Arg(0).H.get());
        if (!obj) return;
        obj->Freed = true;
        if (auto* sl = dynamic_cast<StringListBox*>(obj)) {
            sl->List.Clear();
            sl->Kept.clear();
            sl->Refund(sl->Counted);
        }
        if (auto* comp = dynamic_cast<ComponentBox*>(obj)) comp->Components.clear();
    });
    // Falls back to "TObject" when the box has no class recorded.
    ob.Method("function ClassName: string",
              [](NativeCall& c) { SetStr(c, Self<ObjectBox>(c).Class ? Self<ObjectBox>(c).Class->Name : "TObject"); });

    ClassInfo* persistent = env.NewClass("TPersistent", object);
    persistent->Construct = [](NativeCall&) { return std::make_shared<ObjectBox>(); };
    ClassBuilder pb(env, persistent);
    // Works only from a string list to a string list; any other pair, a nil source included,
    // raises "Cannot assign". The source's items and kept objects are copied, and Recount then
    // charges the new size.
    pb.Method("procedure Assign(Source: TPersistent)", [](NativeCall& c) {
        auto& dst = Self<ObjectBox>(c);
        auto* src = dynamic_cast<ObjectBox*>(c.Arg(1).H.get());
        auto* dl = dynamic_cast<StringListBox*>(&dst);
        auto* sl = dynamic_cast<StringListBox*>(src);
        if (!dl || !sl) throw ERuntimeError(ErrorCode::erException, "Cannot assign");
        dl->List.Clear();
        dl->List.AddStrings(sl->List);
        dl->Kept = sl->Kept;
        dl->Recount();
    });

    ClassInfo* component = env.NewClass("TComponent", persistent);
    // The new component gets an owner only when it is created with exactly one argument, a live
    // component; any other argument list leaves it unowned.
    component->Construct = [](NativeCall& c) {
        auto box = std::make_shared<ComponentBox>();
        // TComponent.Create(AOwner): the owner lists the new component
        if (c.Count == 1 && c.Arg(0).T == VT::Object) {
            if (auto* owner = dynamic_cast<ComponentBox*>(c.Arg(0).H.get()); owner && !owner->Freed) {
                owner->Components.push_back(box);
                box->Owner = c.Arg(0).H;
            }
        }
        return box;
    };
    const Type* compType = component->ClassType;
    ClassBuilder cb(env, component);
    cb.Property("Name", T.String, nullptr, [](NativeCall& c) { SetStr(c, Self<ComponentBox>(c).Name); },
                [](NativeCall& c) {
                    // The new name's length is charged before it is stored.
                    c.C.ChargeText(c.Str(1).size());
                    Self<ComponentBox>(c).Name = c.Str(1);
                });
    cb.Property("Tag", T.Integer, nullptr, [](NativeCall& c) { SetInt(c, Self<ComponentBox>(c).Tag); },
                [](NativeCall& c) { Self<ComponentBox>(c).Tag = c.Int(1); });
    cb.Property("Owner", compType, nullptr,
                [](NativeCall& c) {
                    c.Result.T = VT::Object;
                    // Reads as nil once the owner has been destroyed.
                    c.Result.H = Self<ComponentBox>(c).Owner.lock();
                },
                nullptr);
    cb.Property("ComponentCount", T.Integer, nullptr,
                [](NativeCall& c) { SetInt(c, static_cast<int64_t>(Self<ComponentBox>(c).Components.size())); }, nullptr);
    cb.Property("Components", compType, T.Integer,
                [](NativeCall& c) {
                    auto& comps = Self<ComponentBox>(c).Components;
                    int64_t i = c.Int(1);
                    // Valid indexes are 0 to ComponentCount - 1; a negative index is rejected
                    // before the unsigned comparison.
                    if (i < 0 || static_cast<uint64_t>(i) >= comps.size()) throw ERuntimeError(ErrorCode::ErOutOfRange, "");
                    c.Result.T = VT::Object;
                    c.Result.H = comps[static_cast<size_t>(i)];
                },
                nullptr);
    // Names are compared without regard to case, and the loop does not stop early, so the last
    // match wins; the result stays nil when nothing matches. The static_cast holds because only
    // the TComponent constructor adds to Components, and it adds component boxes only.
    cb.Method("function FindComponent(AName: string): TComponent", [](NativeCall& c) {
        c.Result.T = VT::Object;
        for (const auto& b : Self<ComponentBox>(c).Components)
            if (SameText(static_cast<ComponentBox*>(b.get())->Name, c.Str(1))) c.Result.H = b;
    });

    ClassInfo* strings = env.NewClass("TStrings", persistent);
    // TStrings itself can be created and gets a full string-list box.
    strings->Construct = NewStringList;
    const Type* stringsType = strings->ClassType;
    ClassBuilder sb(env, strings);
    // The item is charged before it is added, so a refused budget leaves the list unchanged.
    sb.Method("function Add(S: string): Integer", [](NativeCall& c) {
        ListOf(c).Charge(StringListBox::Units(c.Str(1)));
        SetInt(c, List(c).Add(c.Str(1)));
    });
    sb.Method("procedure Append(S: string)", [](NativeCall& c) {
        ListOf(c).Charge(StringListBox::Units(c.Str(1)));
        List(c).Add(c.Str(1));
    });
    // The argument must be a string list, or erNullPointerException is raised; Bulk charges the
    // items it adds.
    sb.Method("procedure AddStrings(Strings: TStrings)", [](NativeCall& c) {
        auto* other = dynamic_cast<StringListBox*>(c.Arg(1).H.get());
        if (!other) throw ERuntimeError(ErrorCode::erNullPointerException, "");
        Bulk(c, [other](TStringList& l) { l.AddStrings(other->List); });
    });
    sb.Method("procedure Clear", [](NativeCall& c) {
        List(c).Clear();
        ListOf(c).Kept.clear();
        ListOf(c).Refund(ListOf(c).Counted);
    });
    sb.Method("procedure Delete(Index: Integer)", [](NativeCall& c) {
        // The cost of the item is read before it goes, then refunded after the deletion.
        size_t units = StringListBox::Units(List(c)[Index(c, 1)]);
        List(c).Delete(Index(c, 1));
        ListOf(c).Refund(units);
    });
    sb.Method("procedure Insert(Index: Integer; S: string)", [](NativeCall& c) {
        ListOf(c).Charge(StringListBox::Units(c.Str(2)));
        List(c).Insert(Index(c, 1), c.Str(2));
    });
    sb.Method("function IndexOf(S: string): Integer", [](NativeCall& c) { SetInt(c, List(c).IndexOf(c.Str(1))); });
    sb.Method("function IndexOfName(Name: string): Integer",
              [](NativeCall& c) { SetInt(c, List(c).IndexOfName(c.Str(1))); });
    sb.Method("procedure Exchange(Index1, Index2: Integer)",
              [](NativeCall& c) { List(c).Exchange(Index(c, 1), Index(c, 2)); });
    sb.Method("procedure Move(CurIndex, NewIndex: Integer)", [](NativeCall& c) { List(c).Move(Index(c, 1), Index(c, 2)); });
    sb.Method("procedure LoadFromFile(FileName: string)", [](NativeCall& c) {
        // The file is read through the script-file helpers, decoded and split into items, and the
        // list's total is then charged again.
        std::string text = DecodeTextBytes(ReadScriptFile(c.C, c.Str(1)));
        Bulk(c, [&text](TStringList& l) { l.SetText(text); });
    });
    sb.Method("procedure SaveToFile(FileName: string)",
              [](NativeCall& c) { WriteScriptFile(c.C, c.Str(1), List(c).Text()); });
    // BeginUpdate and EndUpdate only check that Self is a live string list.
    sb.Method("procedure BeginUpdate", [](NativeCall& c) { List(c); });
    sb.Method("procedure EndUpdate", [](NativeCall& c) { List(c); });
    sb.Method("function Equals(Strings: TStrings): Boolean", [](NativeCall& c) {
        auto* other = dynamic_cast<StringListBox*>(c.Arg(1).H.get());
        // Any argument that is not a string list compares as unequal.
        SetBool(c, other && List(c).Equals(other->List));
    });
    sb.Method("function AddObject(S: string; AObject: TObject): Integer", [](NativeCall& c) {
        auto& box = Self<StringListBox>(c);
        box.Charge(StringListBox::Units(c.Str(1)));
        int i = box.List.Add(c.Str(1));
        // The object is attached only when Add returns a real index, not a negative one.
        if (i >= 0) SetObject(c, box, i, c.Arg(2));
        SetInt(c, i);
    });
    // Matches by the object's raw handle pointer, the same key SetObject stores.
    sb.Method("function IndexOfObject(AObject: TObject): Integer",
              [](NativeCall& c) { SetInt(c, List(c).IndexOfObject(c.Arg(1).H.get())); });
    sb.Method("procedure InsertObject(Index: Integer; S: string; AObject: TObject)", [](NativeCall& c) {
        auto& box = Self<StringListBox>(c);
        // The object is attached at the index just inserted.
        box.Charge(StringListBox::Units(c.Str(2)));
        box.List.Insert(Index(c, 1), c.Str(2));
        SetObject(c, box, Index(c, 1), c.Arg(3));
    });
    sb.Property("Count", T.Integer, nullptr, [](NativeCall& c) { SetInt(c, List(c).Count()); }, nullptr);
    sb.Property("Text", T.String, nullptr, [](NativeCall& c) { SetStr(c, List(c).Text()); },
                [](NativeCall& c) { Bulk(c, [&c](TStringList& l) { l.SetText(c.Str(1)); }); });
    sb.Property("CommaText", T.String, nullptr, [](NativeCall& c) { SetStr(c, List(c).CommaText()); },
                [](NativeCall& c) { Bulk(c, [&c](TStringList& l) { l.SetCommaText(c.Str(1)); }); });
    sb.Property("DelimitedText", T.String, nullptr, [](NativeCall& c) { SetStr(c, List(c).DelimitedText()); },
                [](NativeCall& c) { Bulk(c, [&c](TStringList& l) { l.SetDelimitedText(c.Str(1)); }); });
    // Char properties read back as the byte's code; the setters accept ASCII only.
    sb.Property("Delimiter", T.Char, nullptr, [](NativeCall& c) { SetInt(c, static_cast<unsigned char>(List(c).Delimiter)); },
                [](NativeCall& c) { List(c).Delimiter = CharArg(c, 1); });
    sb.Property("QuoteChar", T.Char, nullptr, [](NativeCall& c) { SetInt(c, static_cast<unsigned char>(List(c).QuoteChar)); },
                [](NativeCall& c) { List(c).QuoteChar = CharArg(c, 1); });
    sb.Property("NameValueSeparator", T.Char, nullptr,
                [](NativeCall& c) { SetInt(c, static_cast<unsigned char>(List(c).NameValueSeparator)); },
                [](NativeCall& c) { List(c).NameValueSeparator = CharArg(c, 1); });
    sb.Property("StrictDelimiter", T.Boolean, nullptr, [](NativeCall& c) { SetBool(c, List(c).StrictDelimiter); },
                [](NativeCall& c) { List(c).StrictDelimiter = c.Bool(1); });
    sb.Property("Strings", T.String, T.Integer, [](NativeCall& c) { SetStr(c, List(c).Strings(Index(c, 1))); },
                [](NativeCall& c) {
                    // The new text is charged before the put and the old text refunded after it:
                    // replacing a 10-byte item with a 130-byte one charges 3 and refunds 1.
                    size_t old = StringListBox::Units(List(c)[Index(c, 1)]);
                    ListOf(c).Charge(StringListBox::Units(c.Str(2)));
                    List(c).Put(Index(c, 1), c.Str(2));
                    ListOf(c).Refund(old);
                });
    // Upper case, the same form the property table uses as its key.
    strings->DefaultProperty = "STRINGS";
    sb.Property("Objects", object->ClassType, T.Integer,
                [](NativeCall& c) {
                    auto& box = Self<StringListBox>(c);
                    GetObject(c, box, box.List.Objects(Index(c, 1)));
                },
                [](NativeCall& c) { SetObject(c, Self<StringListBox>(c), Index(c, 1), c.Arg(2)); });
    sb.Property("Names", T.String, T.Integer, [](NativeCall& c) { SetStr(c, List(c).Names(Index(c, 1))); }, nullptr);
    sb.Property("Values", T.String, T.String, [](NativeCall& c) { SetStr(c, List(c).Values(c.Str(1))); },
                [](NativeCall& c) { Bulk(c, [&c](TStringList& l) { l.SetValue(c.Str(1), c.Str(2)); }); });
    sb.Property("ValueFromIndex", T.String, T.Integer,
                [](NativeCall& c) { SetStr(c, List(c).ValueFromIndex(Index(c, 1))); }, nullptr);
    // Capacity reads back as Count, and setting it only checks Self.
    sb.Property("Capacity", T.Integer, nullptr, [](NativeCall& c) { SetInt(c, List(c).Count()); },
                [](NativeCall& c) { List(c); });

    ClassInfo* list = env.NewClass("TStringList", strings);
    list->Construct = NewStringList;
    ClassBuilder lb(env, list);
    lb.Method("procedure Sort", [](NativeCall& c) { List(c).Sort(); });
    lb.Method("function Find(S: string; var Index: Integer): Boolean", [](NativeCall& c) {
        int i = 0;
        bool found = List(c).Find(c.Str(1), i);
        // The var Index is written whether or not S was found.
        c.Arg(2).I = i;
        SetBool(c, found);
    });
    lb.Property("Sorted", T.Boolean, nullptr, [](NativeCall& c) { SetBool(c, List(c).Sorted()); },
                [](NativeCall& c) { List(c).SetSorted(c.Bool(1)); });
    lb.Property("Duplicates", dupType, nullptr,
                [](NativeCall& c) { SetInt(c, static_cast<int64_t>(List(c).Duplicates)); },
                [](NativeCall& c) { List(c).Duplicates = static_cast<TDuplicates>(c.Int(1)); });
    lb.Property("CaseSensitive", T.Boolean, nullptr, [](NativeCall& c) { SetBool(c, List(c).CaseSensitive); },
                [](NativeCall& c) { List(c).CaseSensitive = c.Bool(1); });
    (void)stringsType;
}

}  // namespace brevan::pascal
