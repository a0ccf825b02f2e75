// Date and time routines over TDateTime day numbers.
#include "pascal/Library.h"

#include "rtl/DateTime.h"
#include "rtl/FormatDateTime.h"

namespace brevan::pascal {

// Adds the day constants, then one table of native routines over the rtl date functions; each
// routine that formats or parses reads the run's format settings.
void RegisterDateLibrary(Environment& env) {
    env.AddConstant("SecsPerDay", env.T.Integer, Value::Int(SecsPerDay));
    // MSecPerDay and MSecsPerDay are both bound to the same value.
    env.AddConstant("MSecPerDay", env.T.Integer, Value::Int(MSecsPerDay));
    env.AddConstant("MSecsPerDay", env.T.Integer, Value::Int(MSecsPerDay));
    env.AddConstant("DateDelta", env.T.Integer, Value::Int(DateDelta));
    // Narrows a 64-bit argument to the int that the rtl encoders take; values outside int are not
    // checked here.
    auto i = [](NativeCall& c, size_t n) { return static_cast<int>(c.Int(n)); };
    RegisterTable(env, {
        {"function EncodeDate(Year, Month, Day: Word): TDateTime",
         [i](NativeCall& c) { SetReal(c, EncodeDate(i(c, 0), i(c, 1), i(c, 2))); }},
        {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
         [i](NativeCall& c) { SetReal(c, EncodeTime(i(c, 0), i(c, 1), i(c, 2), i(c, 3))); }},
        {"function TryEncodeDate(Year, Month, Day: Word; var Date: TDateTime): Boolean",
         [i](NativeCall& c) {
             // The var parameter is written only on success, so a failed call leaves the script's
             // variable as it was.
             TDateTime d = 0;
             bool ok = TryEncodeDate(i(c, 0), i(c, 1), i(c, 2), d);
             if (ok) c.Arg(3).D = d;
             SetBool(c, ok);
         }},
        {"function TryEncodeTime(Hour, Min, Sec, MSec: Word; var Time: TDateTime): Boolean",
         [i](NativeCall& c) {
             // As with TryEncodeDate, Time is written only when the encoding succeeds.
             TDateTime d = 0;
             bool ok = TryEncodeTime(i(c, 0), i(c, 1), i(c, 2), i(c, 3), d);
             if (ok) c.Arg(4).D = d;
             SetBool(c, ok);
         }},
        {"procedure DecodeDate(DateTime: TDateTime; var Year, Month, Day: Word)",
         // cppcheck-suppress constParameter ; a script routine the script host registers; it writes its var parameters through the call
         [](NativeCall& c) {
             // The three parts come back as ints and are stored into the var Word parameters.
             int y, m, d;
             DecodeDate(c.Real(0), y, m, d);
             c.Arg(1).I = y;
             c.Arg(2).I = m;
             c.Arg(3).I = d;
         }},
        {"procedure DecodeTime(DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)",
         // cppcheck-suppress constParameter ; a script routine the script host registers; it writes its var parameters through the call
         [](NativeCall& c) {
             // The hour, minute, second and millisecond go into the four var parameters in
             // declared order.
             int h, n, s, ms;
             DecodeTime(c.Real(0), h, n, s, ms);
             c.Arg(1).I = h;
             c.Arg(2).I = n;
             c.Arg(3).I = s;
             c.Arg(4).I = ms;
         }},
        {"function DayOfWeek(DateTime: TDateTime): Word", [](NativeCall& c) { SetInt(c, DayOfWeek(c.Real(0))); }},
        {"function Date: TDateTime", [](NativeCall& c) { SetReal(c, Date()); }},
        {"function Time: TDateTime", [](NativeCall& c) { SetReal(c, Time()); }},
        {"function Now: TDateTime", [](NativeCall& c) { SetReal(c, Now()); }},
        {"function DateTimeToUnix(D: TDateTime): Int64", [](NativeCall& c) { SetInt(c, DateTimeToUnix(c.Real(0))); }},
        {"function UnixToDateTime(U: Int64): TDateTime", [](NativeCall& c) { SetReal(c, UnixToDateTime(c.Int(0))); }},
        {"function DateToStr(D: TDateTime): string", [](NativeCall& c) { SetStr(c, DateToStr(c.Real(0), Formats(c))); }},
        {"function TimeToStr(D: TDateTime): string", [](NativeCall& c) { SetStr(c, TimeToStr(c.Real(0), Formats(c))); }},
        {"function DateTimeToStr(D: TDateTime): string", [](NativeCall& c) { SetStr(c, DateTimeToStr(c.Real(0), Formats(c))); }},
        {"function StrToDate(S: string): TDateTime", [](NativeCall& c) { SetReal(c, StrToDate(c.Str(0), Formats(c))); }},
        {"function StrToTime(S: string): TDateTime", [](NativeCall& c) { SetReal(c, StrToTime(c.Str(0), Formats(c))); }},
        {"function StrToDateTime(S: string): TDateTime", [](NativeCall& c) { SetReal(c, StrToDateTime(c.Str(0), Formats(c))); }},
        {"function FormatDateTime(Fmt: string; D: TDateTime): string",
         [](NativeCall& c) { SetStr(c, FormatDateTime(c.Str(0), c.Real(1), Formats(c))); }},
        {"function IncDay(D: TDateTime; NumberOfDays: Integer): TDateTime",
         [](NativeCall& c) { SetReal(c, IncDay(c.Real(0), c.Int(1))); }},
        {"function IncMonth(D: TDateTime; NumberOfMonths: Integer): TDateTime",
         [](NativeCall& c) { SetReal(c, IncMonth(c.Real(0), static_cast<int>(c.Int(1)))); }},
        {"function DaysBetween(ANow, AThen: TDateTime): Integer",
         [](NativeCall& c) { SetInt(c, DaysBetween(c.Real(0), c.Real(1))); }},
        {"function IsLeapYear(Year: Word): Boolean", [](NativeCall& c) { SetBool(c, IsLeapYear(static_cast<int>(c.Int(0)))); }},
    });
}

}  // namespace brevan::pascal
