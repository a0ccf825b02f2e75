// The host side: every declaration the ETL's script host registers compiles,
// records travel both ways, compiled programs are reusable.
#include "ScriptHarness.h"

#include "pascal/VariantBridge.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace brevan::pascal::test {
namespace {

// The script API of the ETL's script host, exactly as it registers it.
const char* const kApi[] = {
    "function ExecuteQuery(SQL : String): String",
    "procedure DS_Free(Handle : Integer)",
    "function DS_Execute(Str : String): Integer",
    "procedure ShowMessage(Str : String)",
    "function DS_EOF(Handle : Integer):Boolean",
    "Procedure DS_Next(Handle : Integer)",
    "function GetParamIsNull(Name : String) : boolean; ",
    "function GetParamAsString(Name : String) : string; ",
    "function GetParamValue(Name : String) : string; ",
    "procedure SetParamValue(Name : String; Value : Variant) ",
    "function GetParam(Name : String) : TScriptParam; ",
    "function FindParam(Name : String) : Boolean; ",
    "function DS_BOF(Handle : Integer):Boolean",
    "function DS_GetFieldByName(Handle : Integer;FieldName : String) : TFieldResult",
    "function GetSelectedStores(USER : Integer) : String",
    "function CreateTempTable(TableName : String ; Field : String; Values : String) : string",
    "function StrReplace(S: string; OldPattern: string; NewPattern: string; ReplaceAll: boolean; IgnoreCase: boolean): string",
    "function GetTableFields(TableName : String;Alias :String): string",
    "function Application : string;",
    "function DataBaseType : string;",
    "procedure Write(Str : String);",
    "procedure WriteLn(Str : String);",
    "function GetResult : String;",
    "function RowsAffected :Integer;",
    "function crc(Value : string): cardinal",
    "function GEN_ID(Name : String; Increment : Integer) : Int64",
    "function Translate(TheString: String): string",
    "function TableExist(name: String): boolean",
};

// Registers the host's types. The field order inside each record fixes the index RecordField uses:
// TScriptParam.Name is 0 and Value is 2, and TFieldResult.AsString is 0 and AsInteger is 1. This
// must run before AddFunction is given any declaration naming these types, because a declaration
// with an unknown parameter type throws ECompileError.
void RegisterHostTypes(ScriptEngine& e) {
    e.AddType("HDataset", "Integer");
    e.AddType("TFieldResult",
              "record  AsString : String;  AsInteger : Integer;  AsFloat : Double;  AsDate : Double;  AsLargeInt : Int64; end;");
    e.AddType("TRepDataType",
              "(rdString, rdInteger, rdFloat, rdMoney, rdDate, rdTime, rdSQL ,rdFixed,rdMultiple,rdSingleSelect,rdLargeInt)");
    e.AddType("TScriptParam", " record  Name : Variant;  IsNull : variant;  Value : Variant;  AsString : Variant; end;");
}

// Binds every declaration of kApi to one shared callback and compiles a program that calls each of
// the 28 routines at least once. The names the callback records then prove that every declaration
// was reached.
TEST(HostApi, EveryScriptApiDeclarationCompilesAndIsCalled) {
    ScriptEngine e;
    // The program passes DATAINI to ShowMessage, so a host constant must resolve in the same scope
    // as the host routines.
    e.AddConstant("DATAINI", "2024-01-01");
    RegisterHostTypes(e);
    std::vector<std::string> called;
    std::string out;
    for (const char* decl : kApi) {
        std::string d = decl;
        // d holds a copy of the declaration text, since decl changes on each turn of the loop.
        // called and out are locals of the test that outlive the run. e is captured so the
        // callback can look up record types at call time.
        e.AddFunction(decl, [d, &called, &out, &e](NativeCall& c) {
            // Takes the text between the first space and the first of "( :;" after it. For
            // example, in "function ExecuteQuery(SQL : String): String" the space is at 8 and the
            // '(' at 21, giving 21 - 8 - 1 = 12 characters: ExecuteQuery. In "function Application
            // : string;" the name ends at the space.
            called.push_back(d.substr(d.find(' ') + 1, d.find_first_of("( :;", d.find(' ') + 1) - d.find(' ') - 1));
            // The host's own Write and WriteLn both append the bare text to out. So
            // WriteLn('line') adds no line break, and the expected text ends without one.
            if (called.back() == "Write" || called.back() == "WriteLn") out += c.Str(0);
            // GetParam answers a fresh TScriptParam whose Name (field 0) echoes the argument and
            // whose Value (field 2) is 7. The script later prints exactly these two fields.
            if (called.back() == "GetParam") {
                c.Result = NewRecord(e.FindType("TScriptParam"));
                RecordField(c.Result, 0) = Value::Str(c.Str(0));
                RecordField(c.Result, 2) = Value::Int(7);
            }
            // DS_GetFieldByName answers AsString "text" and AsInteger 12. The script calls it
            // twice, once into f and once inline with .AsInteger, so both IntToStr calls give 12.
            if (called.back() == "DS_GetFieldByName") {
                c.Result = NewRecord(e.FindType("TFieldResult"));
                RecordField(c.Result, 0) = Value::Str("text");
                RecordField(c.Result, 1) = Value::Int(12);
            }
        });
    }
    // Declares a variable of each host type. It calls the host routines with literal arguments and
    // ends by assigning the enumeration member rdLargeInt, which shows that TRepDataType's members
    // are visible as identifiers.
    const char* program = R"(program Api;
var h: HDataset; s: string; b: Boolean; p: TScriptParam; f: TFieldResult; t: TRepDataType; c: Cardinal; g: Int64;
begin
  s := ExecuteQuery('select 1');
  h := DS_Execute('select * from T');
  b := DS_EOF(h); DS_Next(h); b := DS_BOF(h);
  f := DS_GetFieldByName(h, 'NAME');
  Write(f.AsString + IntToStr(f.AsInteger) + IntToStr(DS_GetFieldByName(h, 'ID').AsInteger) + ' ');
  DS_Free(h);
  ShowMessage(DATAINI);
  b := GetParamIsNull('A'); s := GetParamAsString('A'); s := GetParamValue('A');
  SetParamValue('A', 5); SetParamValue('B', 'text');
  p := GetParam('A');
  Write(p.Name + ' ' + IntToStr(p.Value) + ' ');
  b := FindParam('A');
  s := GetSelectedStores(1);
  s := CreateTempTable('STORES', 'CODE VARCHAR(10)', 'A,B');
  s := StrReplace('abc', 'b', 'x', True, False);
  s := GetTableFields('T', '');
  s := Application; s := DataBaseType;
  WriteLn('line'); s := GetResult;
  h := RowsAffected;
  c := crc('abc');
  g := GEN_ID('G', 1);
  s := Translate('Yes');
  b := TableExist('T');
  t := rdLargeInt;
end.)";
    // When compiling fails, MessageText(0) reports the first compile message.
    ASSERT_TRUE(e.Compile(program)) << e.MessageText(0);
    ASSERT_TRUE(e.Execute()) << e.LastError().Text;
    // "text" + "12" + "12" + " " comes from the dataset record, "A 7 " from GetParam's Name and
    // Value, and "line" from WriteLn.
    EXPECT_EQ(out, "text1212 A 7 line");
    // 31 is the 28 routines plus a second call each to DS_GetFieldByName, Write and SetParamValue.
    EXPECT_EQ(called.size(), 31u);
    std::set<std::string> distinct(called.begin(), called.end());
    // The count of distinct names equals the size of kApi, so no declaration went uncalled and the
    // name extraction kept every routine apart.
    EXPECT_EQ(distinct.size(), std::size(kApi));
}

// A native with var parameters receives the script's record, Integer and string, and whatever it
// writes through NativeCall lands back in the script's variables.
TEST(HostApi, VarRecordParametersTravelBothWays) {
    ScriptEngine e;
    RegisterHostTypes(e);
    std::string seen;
    // cppcheck-suppress constParameter ; a script routine the script host registers; it writes its var parameters through the call
    e.AddFunction("procedure Touch(var P: TScriptParam; var N: Integer; var S: string)", [&seen](NativeCall& c) {
        // Builds seen from the values as the script set them before the call: p.Name 'nm', n 3, s
        // 'hi'.
        seen = VariantToStr(RecordField(c.Arg(0), 0)) + "/" + std::to_string(c.Int(1)) + "/" + c.Str(2);
        // Writes Value (field 2) of the record, the Integer and the string in place. The output
        // line then shows that all three changes reached the caller.
        RecordField(c.Arg(0), 2) = Value::Str("changed");
        c.Arg(1).I = 99;
        c.Arg(2).S += "!";
    });
    std::string out;
    // The Write used by the script comes from RegisterOutput, and its text ends up in out, as the
    // expected "changed 99 hi!" shows.
    RegisterOutput(e, out);
    ASSERT_TRUE(e.Compile("program P; var p: TScriptParam; n: Integer; s: string; begin p.Name := 'nm'; n := 3; "
                          "s := 'hi'; Touch(p, n, s); Write(p.Value + ' ' + IntToStr(n) + ' ' + s); end."))
        << e.MessageText(0);
    ASSERT_TRUE(e.Execute()) << e.LastError().Text;
    EXPECT_EQ(seen, "nm/3/hi");
    EXPECT_EQ(out, "changed 99 hi!");
}

// One compilation is executed several times. A script routine with the same name as a host routine
// is the one that gets called.
TEST(HostApi, CompiledProgramRunsManyTimesAndScriptRoutinesWin) {
    ScriptEngine e;
    int hostCalls = 0;
    e.AddFunction("function Translate(TheString: String): string", [&hostCalls](NativeCall& c) {
        ++hostCalls;
        c.Result = Value::Str(c.Str(0));
    });
    std::string out;
    RegisterOutput(e, out);
    // The script declares its own Translate with the host's name. hostCalls staying 0 shows the
    // script's routine wins the call.
    ASSERT_TRUE(e.Compile("program P; var n: Integer; function Translate(S: string): string; begin Result := '<' + S + '>'; "
                          "end; begin n := n + 1; Write(Translate('a') + IntToStr(n)); end."));
    // Keeps the compiled program so it can still be run after Reset below.
    std::shared_ptr<const Program> prog = e.CompiledProgram();
    // Three executions of the same compiled program. n is incremented once per run, so each run
    // printing 1 shows that globals are cleared between runs.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(e.Execute());
    EXPECT_EQ(out, "<a>1<a>1<a>1");  // globals start empty at every run
    EXPECT_EQ(hostCalls, 0);
    RunError err;
    // The static Run executes the saved program with default RunLimits, without the engine's
    // Execute. err receives any run error.
    EXPECT_TRUE(ScriptEngine::Run(*prog, RunLimits{}, err));
    e.Reset();
    // Reset drops what was registered, including the Write added by RegisterOutput. So the same
    // call no longer compiles.
    EXPECT_FALSE(e.Compile("program P; begin Write('x'); end."));  // Write is gone after Reset
    EXPECT_EQ(e.Message(0).Text, "Unknown identifier 'Write'");
}

// A native returning a record that never sets Result still compiles. Reading a field of that
// result fails only at run time, with erOutofRecordRange.
TEST(HostApi, RecordResultLeftUnsetIsARunTimeError) {
    ScriptEngine e;
    RegisterHostTypes(e);
    e.AddFunction("function DS_GetFieldByName(Handle : Integer;FieldName : String) : TFieldResult", [](NativeCall&) {});
    ASSERT_TRUE(e.Compile("program P; var s: string; begin s := DS_GetFieldByName(1, 'X').AsString; end."));
    ASSERT_FALSE(e.Execute());
    EXPECT_EQ(e.LastError().Code, ErrorCode::erOutofRecordRange);
}

TEST(HostApi, SystemVariantsCrossBothWays) {
    // a parameter list of the host, read and written by the script through Variants
    std::map<std::string, Variant> params{{"N", Variant(int32_t{41})}, {"D", Variant::FromDate(45351.5)},
                                          {"S", Variant("txt")}, {"X", Variant::Null()}};
    ScriptEngine e;
    std::string out;
    RegisterOutput(e, out);
    e.AddFunction("function ParamOf(Name : String) : Variant;",
                  [&params](NativeCall& c) { c.Result = ToScriptValue(params[c.Str(0)]); });
    e.AddFunction("procedure SetParamValue(Name : String; Value : Variant) ",
                  // cppcheck-suppress constParameter ; a script routine the script host registers: every routine of the table takes the call the same way
                  [&params](NativeCall& c) { params[c.Str(0)] = FromScriptValue(c.Arg(1)); });
    ASSERT_TRUE(e.Compile("program P; begin SetParamValue('N', ParamOf('N') + 1); SetParamValue('T', 'a' + ParamOf('S')); "
                          "SetParamValue('B', True); SetParamValue('R', ParamOf('D') * 2); "
                          "if VarIsNull(ParamOf('X')) then Write('null'); Write(' ' + FormatDateTime('yyyy-mm-dd hh:nn', "
                          "ParamOf('D'))); end."))
        << e.MessageText(0);
    ASSERT_TRUE(e.Execute()) << e.LastError().Text;
    // "null" comes from X. The date 45351.5 formats as 2024-02-29 12:00, its .5 being noon.
    EXPECT_EQ(out, "null 2024-02-29 12:00");
    // 41 + 1 through a Variant stays an integer Variant instead of widening to a floating type.
    EXPECT_EQ(params["N"].VarType(), TVarType::varInteger);
    EXPECT_EQ(params["N"].AsInteger(), 42);
    EXPECT_EQ(params["T"].AsString(), "atxt");
    EXPECT_TRUE(params["B"].AsBoolean());
    // ParamOf('D') * 2 = 45351.5 * 2 = 90703.0, stored back as a plain double.
    EXPECT_DOUBLE_EQ(params["R"].AsDouble(), 90703.0);
}

// A missing routine name, an unknown parameter type and a record without end each throw
// ECompileError during registration, before any program is compiled.
TEST(HostApi, FaultyDeclarationTextIsRejected) {
    ScriptEngine e;
    EXPECT_THROW(e.AddFunction("function (A: Integer): string", [](NativeCall&) {}), ECompileError);
    EXPECT_THROW(e.AddFunction("function F(A: TUnknown): string", [](NativeCall&) {}), ECompileError);
    EXPECT_THROW(e.AddType("T", "record A: Integer"), ECompileError);
}

}  // namespace
}  // namespace brevan::pascal::test
