// The script API as scripts see it: constants, types and routines registered
// in this order, each routine with its declaration text exactly as written.
#include "query/ScriptEngineBridge.h"

#include "XALDAC/DACParams.h"
#include "pascal/VariantBridge.h"
#include "query/Script.h"
#include "rtl/Variant.h"

namespace brevan {

using pascal::NativeCall;
using pascal::Value;

namespace {

// Every routine reaches the host that is running now through this call, instead of holding a host
// of its own.
TScript& Host() { return ActiveScriptHost(); }

// This must run before RegisterRoutines, which looks up TScriptParam and TFieldResult by name to
// build its records.
void RegisterTypes(pascal::ScriptEngine& e) {
    e.AddType("HDataset", "Integer");
    e.AddType("TFieldResult",
              "record  AsString : String;  AsInteger : Integer;  AsFloat : Double;  AsDate : Double;  AsLargeInt : "
              "Int64; end;");
    e.AddType("TRepDataType",
              "(rdString, rdInteger, rdFloat, rdMoney, rdDate, rdTime, rdSQL ,rdFixed,rdMultiple,rdSingleSelect,"
              "rdLargeInt)");
    e.AddType("TScriptParam", " record  Name : Variant;  IsNull : variant;  Value : Variant;  AsString : Variant; end;");
}

// The fields are filled in their declared order: Name, IsNull, Value, AsString. IsNull is true for
// a null or empty variant and also for empty text, so a parameter holding "" reads as null.
Value ScriptParamRecord(const pascal::Type* type, const TDACParam& param) {
    Value record = pascal::NewRecord(type);
    Variant value = param.AsVariant();
    pascal::RecordField(record, 0) = Value::Str(param.Name());
    pascal::RecordField(record, 1) = Value::Bool(value.IsNullOrEmpty() || (value.IsText() && value.Text().empty()));
    pascal::RecordField(record, 2) = pascal::ToScriptValue(value);
    pascal::RecordField(record, 3) = Value::Str(param.AsString());
    return record;
}

// Only AsString, AsInteger and AsFloat are set. AsDate and AsLargeInt keep whatever NewRecord gave
// them.
Value FieldRecord(const pascal::Type* type, const TFieldResultValue& field) {
    Value record = pascal::NewRecord(type);
    pascal::RecordField(record, 0) = Value::Str(field.AsString);
    pascal::RecordField(record, 1) = Value::Int(field.AsInteger);
    pascal::RecordField(record, 2) = Value::Real(field.AsFloat);
    return record;
}

// The dataset handle is always argument 0, narrowed to int.
int Handle(NativeCall& c) { return static_cast<int>(c.Int(0)); }

void RegisterRoutines(pascal::ScriptEngine& e) {
    // Both type pointers are captured by value in the lambdas that build records, so lookup
    // happens once, at registration.
    const pascal::Type* scriptParam = e.FindType("TScriptParam");
    const pascal::Type* fieldResult = e.FindType("TFieldResult");
    e.AddFunction("function ExecuteQuery(SQL : String): String",
                  [](NativeCall& c) { c.Result = Value::Str(Host().ExecuteQuery(c.Str(0))); });
    // Every lambda unpacks its arguments by position, matching the order in its declaration text.
    e.AddFunction("procedure DS_Free(Handle : Integer)", [](NativeCall& c) { Host().DS_Free(Handle(c)); });
    e.AddFunction("function DS_Execute(Str : String): Integer",
                  [](NativeCall& c) { c.Result = Value::Int(Host().DS_Execute(c.Str(0))); });
    // cppcheck-suppress constParameter ; a script routine the script host registers: every routine of the table takes the call the same way
    e.AddFunction("procedure ShowMessage(Str : String)", [](NativeCall& c) { Host().ShowMessage_(c.Str(0)); });
    e.AddFunction("function DS_EOF(Handle : Integer):Boolean",
                  [](NativeCall& c) { c.Result = Value::Bool(Host().DS_EOF(Handle(c))); });
    e.AddFunction("Procedure DS_Next(Handle : Integer)", [](NativeCall& c) { Host().DS_Next(Handle(c)); });
    e.AddFunction("function GetParamIsNull(Name : String) : boolean; ",
                  [](NativeCall& c) { c.Result = Value::Bool(Host().GetParamIsNull(c.Str(0))); });
    // GetParamAsString and GetParamValue are two script names for the same host call.
    e.AddFunction("function GetParamAsString(Name : String) : string; ",
                  [](NativeCall& c) { c.Result = Value::Str(Host().GetParamValue(c.Str(0))); });
    e.AddFunction("function GetParamValue(Name : String) : string; ",
                  [](NativeCall& c) { c.Result = Value::Str(Host().GetParamValue(c.Str(0))); });
    // cppcheck-suppress constParameter ; a script routine the script host registers: every routine of the table takes the call the same way
    e.AddFunction("procedure SetParamValue(Name : String; Value : Variant) ", [](NativeCall& c) {
        Host().SetParamValue(c.Str(0), pascal::FromScriptValue(c.Arg(1)));
    });
    // An unknown name raises an Exception naming the parameter, whereas FindParam just answers
    // false.
    e.AddFunction("function GetParam(Name : String) : TScriptParam; ", [scriptParam](NativeCall& c) {
        TDACParam* param = Host().GetParam(c.Str(0));
        if (!param)
            throw Exception("Param \"" + c.Str(0) + "\" not found.");
        c.Result = ScriptParamRecord(scriptParam, *param);
    });
    e.AddFunction("function FindParam(Name : String) : Boolean; ",
                  [](NativeCall& c) { c.Result = Value::Bool(Host().FindParam(c.Str(0))); });
    e.AddFunction("function DS_BOF(Handle : Integer):Boolean",
                  [](NativeCall& c) { c.Result = Value::Bool(Host().DS_BOF(Handle(c))); });
    e.AddFunction("function DS_GetFieldByName(Handle : Integer;FieldName : String) : TFieldResult",
                  [fieldResult](NativeCall& c) {
                      c.Result = FieldRecord(fieldResult, Host().DS_GetFieldByName(Handle(c), c.Str(1)));
                  });
    // The script's Integer argument arrives as the engine's integer and is narrowed to int for the
    // host.
    e.AddFunction("function GetSelectedStores(USER : Integer) : String", [](NativeCall& c) {
        c.Result = Value::Str(Host().GetSelectedStores(static_cast<int>(c.Int(0))));
    });
    e.AddFunction("function CreateTempTable(TableName : String ; Field : String; Values : String) : string",
                  [](NativeCall& c) { c.Result = Value::Str(Host().CreateTempTable(c.Str(0), c.Str(1), c.Str(2))); });
    e.AddFunction("function StrReplace(S: string; OldPattern: string; NewPattern: string; ReplaceAll: boolean; "
                  "IgnoreCase: boolean): string",
                  [](NativeCall& c) {
                      c.Result = Value::Str(TScript::StrReplace(c.Str(0), c.Str(1), c.Str(2), c.Bool(3), c.Bool(4)));
                  });
    e.AddFunction("function GetTableFields(TableName : String;Alias :String): string",
                  [](NativeCall& c) { c.Result = Value::Str(Host().GetTableFields(c.Str(0), c.Str(1))); });
    // Application returns empty text without reaching the host.
    e.AddFunction("function Application : string;", [](NativeCall& c) { c.Result = Value::Str(""); });
    e.AddFunction("function DataBaseType : string;",
                  [](NativeCall& c) { c.Result = Value::Str(Host().DataBaseType()); });
    // What a block prints is kept until its run ends: charged to the run's memory.
    e.AddFunction("procedure Write(Str : String);", [](NativeCall& c) {
        // The printed bytes are charged to the run's memory before they are appended, so a block
        // printing without end meets its memory limit.
        c.C.HoldOutside(c.Str(0).size());
        Host().Write(c.Str(0));
    });
    e.AddFunction("procedure WriteLn(Str : String);", [](NativeCall& c) {
        // Two more bytes are charged for the "\n\r" that WriteLn appends.
        c.C.HoldOutside(c.Str(0).size() + 2);
        Host().Write(c.Str(0) + "\n\r");
    });
    // GetResult returns everything the block has printed so far in this run.
    e.AddFunction("function GetResult : String;", [](NativeCall& c) { c.Result = Value::Str(Host().GetResult()); });
    // The host's 64-bit count is narrowed to the script's 32-bit Integer.
    e.AddFunction("function RowsAffected :Integer;",
                  [](NativeCall& c) { c.Result = Value::Int(static_cast<std::int32_t>(Host().RowsAffected())); });
    e.AddFunction("function crc(Value : string): cardinal", [](NativeCall& c) { c.Result = Value::Int(0); });
    // The increment is passed on at its full 64-bit width.
    e.AddFunction("function GEN_ID(Name : String; Increment : Integer) : Int64",
                  [](NativeCall& c) { c.Result = Value::Int(Host().GenID(c.Str(0), c.Int(1))); });
    // Until interface dictionaries exist, a text translates to itself.
    e.AddFunction("function Translate(TheString: String): string",
                  [](NativeCall& c) { c.Result = Value::Str(c.Str(0)); });
    e.AddFunction("function TableExist(name: String): boolean",
                  [](NativeCall& c) { c.Result = Value::Bool(Host().TableExist(c.Str(0))); });
}

}  // namespace

// Constants come first, then types, then routines. A line such as "RATE=21" becomes the constant
// RATE with the value 21; a line without '=' is skipped.
void RegisterScriptApi(pascal::ScriptEngine& engine, const TStringList& constants) {
    for (int i = 0; i < constants.Count(); ++i)
        if (constants[i].find('=') != std::string::npos)
            engine.AddConstant(constants.Names(i), constants.ValueFromIndex(i));
    RegisterTypes(engine);
    RegisterRoutines(engine);
}

}  // namespace brevan
