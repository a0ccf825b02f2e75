/*
 * Loads everything a run reads from the settings file into one TRunSettings, driven by a table of
 * rows that each give a section, a key, how its text is converted, its default text and a function
 * storing the converted value. LoadRunSettings reads the file once, reads it again only after
 * writing a missing [FORMATS], then converts and stores every row, fixes up the output folder,
 * collects rounding for every section and the [SCRIPTS] ticks, and finally reads the formats from
 * the same reading. Bad values stop the load with an error naming section, key and value.
 */
#include "app/RunSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "app/RunFormats.h"
#include "app/SettingsKeys.h"
#include "rtl/Files.h"
#include "rtl/Format.h"

namespace brevan {

namespace ks = settings;

namespace {

// How a key's text becomes part of the value.
enum class TKeyKind { Integer, Text, TrueFalse, Day };

// Default is always text, even for numbers and days: ReadKey converts it with std::stoll or
// std::stoi, so it must be whole-number text for those kinds. Store is a capture-free lambda
// turned into a function pointer.
struct TKeyRow {
    const char* Section;
    const char* Key;
    TKeyKind Kind;
    const char* Default;
    void (*Store)(TRunSettings& settings, const TSettingValue& value);
};

// std::get throws when the value is not an integer; ReadKey gives one for every Integer row.
int Int(const TSettingValue& value) { return static_cast<int>(std::get<std::int64_t>(value)); }

// A number of seconds from 0 (none) up.
int Seconds(const char* section, const char* key, const TSettingValue& value) {
    // The range is 0 to 2147483647: -1 or 2147483648 raises an error naming the key.
    const std::int64_t seconds = std::get<std::int64_t>(value);
    if (seconds < 0 || seconds > std::numeric_limits<std::int32_t>::max())
        ThrowBadSetting(section, key, std::to_string(seconds), "is not a number of seconds (0 for no limit)");
    return static_cast<int>(seconds);
}
const std::string& Text(const TSettingValue& value) { return std::get<std::string>(value); }

// Every key a run reads, with its kind, its default and where it goes.
// DATAINI and DATAFIM default to yesterday and today (filled in when read).
const TKeyRow kRunKeys[] = {
    {ks::SecDatabase, ks::KeyType, TKeyKind::Integer, "0", [](TRunSettings& s, const TSettingValue& v) { s.Source.Type = Int(v); }},
    {ks::SecDatabase, ks::KeyServer, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.Source.Server = Text(v); }},
    {ks::SecDatabase, ks::KeyDatabase, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.Source.Database = Text(v); }},
    {ks::SecDestDatabase, ks::KeyType, TKeyKind::Integer, "-1",
     [](TRunSettings& s, const TSettingValue& v) {
         // The default "-1" marks TYPE as absent: TYPE=2 gives TypeGiven true and Type 2, while a
         // missing TYPE, or TYPE=-1, gives TypeGiven false and Type 0.
         s.Destination.TypeGiven = Int(v) != -1;
         s.Destination.Type = s.Destination.TypeGiven ? Int(v) : 0;
     }},
    {ks::SecDestDatabase, ks::KeyServer, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.Destination.Server = Text(v); }},
    {ks::SecDestDatabase, ks::KeyDatabase, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.Destination.Database = Text(v); }},
    {ks::SecDirectory, ks::KeyOutput, TKeyKind::Text, ks::DefOutput, [](TRunSettings& s, const TSettingValue& v) { s.OutputDir = Text(v); }},
    {ks::SecHttp, ks::KeyServer, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.Http.Server = Text(v); }},
    {ks::SecHttp, ks::KeyUserName, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.Http.Username = Text(v); }},
    {ks::SecHttp, ks::KeyPassword, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.Http.Password = Text(v); }},
    {ks::SecHttp, ks::KeyQuery, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.Http.Query = Text(v); }},
    {ks::SecHttp, ks::KeyTimeout, TKeyKind::Integer, ks::DefHttpTimeout,
     [](TRunSettings& s, const TSettingValue& v) { s.Http.Timeout = std::max<long>(1, std::get<std::int64_t>(v)); }},
    {ks::SecHttp, ks::KeyMethod, TKeyKind::Text, ks::DefHttpMethod,
     [](TRunSettings& s, const TSettingValue& v) { s.Http.Method = Text(v) == "POST" ? 0 : 1; }},
    {ks::SecEncryption, ks::KeyHasEncryption, TKeyKind::TrueFalse, ks::DefHasEncryption,
     [](TRunSettings& s, const TSettingValue& v) { s.Http.HasEncryption = std::get<bool>(v); }},
    {ks::SecEncryption, ks::KeyEncryptionPassword, TKeyKind::Text, "",
     [](TRunSettings& s, const TSettingValue& v) { s.Http.EncryptionPassword = Text(v); }},
    {ks::SecParams, ks::KeyDataIni, TKeyKind::Day, "-1", [](TRunSettings& s, const TSettingValue& v) { s.DataIni = std::get<double>(v); }},
    {ks::SecParams, ks::KeyDataFim, TKeyKind::Day, "0", [](TRunSettings& s, const TSettingValue& v) { s.DataFim = std::get<double>(v); }},
    {ks::SecParams, ks::KeySelectedStores, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.SelectedStores = Text(v); }},
    {ks::SecParams, ks::KeyLoginTimeout, TKeyKind::Integer, "15", [](TRunSettings& s, const TSettingValue& v) { s.LoginTimeout = Seconds(ks::SecParams, ks::KeyLoginTimeout, v); }},
    {ks::SecParams, ks::KeyQueryTimeout, TKeyKind::Integer, "0", [](TRunSettings& s, const TSettingValue& v) { s.QueryTimeout = Seconds(ks::SecParams, ks::KeyQueryTimeout, v); }},
    {ks::SecExecute, ks::KeyAfterScript, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.ExecuteAfterScript = Text(v); }},
    {ks::SecExecute, ks::KeyWait, TKeyKind::Integer, "0", [](TRunSettings& s, const TSettingValue& v) { s.ExecuteWait = Seconds(ks::SecExecute, ks::KeyWait, v); }},
    {ks::SecExecute, ks::KeyAfterFile, TKeyKind::Text, "", [](TRunSettings& s, const TSettingValue& v) { s.ExecuteAfterFile = Text(v); }},
    {ks::SecLog, ks::KeyLogType, TKeyKind::Integer, ks::DefLogType, [](TRunSettings& s, const TSettingValue& v) { s.LogType = Int(v); }},
};

// Whole numbers and TRUE/FALSE that are neither raise an error naming the
// key; a day key's default is a day relative to today ("-1": yesterday).
TSettingValue ReadKey(const TIniFile& ini, const TKeyRow& row, TDateTime today) {
    // Integer and TrueFalse rows are read strictly (bad text is an error), Text rows as they
    // stand, and Day rows take their default as an offset from today: DATAINI's "-1" gives
    // yesterday's day number and DATAFIM's "0" today's.
    switch (row.Kind) {
        case TKeyKind::Integer:
            return ReadWholeNumberSetting(ini, row.Section, row.Key, std::stoll(row.Default));
        case TKeyKind::Text:
            return ReadSetting(ini, TSettingKind::Text, row.Section, row.Key, row.Default);
        case TKeyKind::TrueFalse:
            // The default is true only when the row's default text is TRUE in any case.
            return ReadTrueFalseSetting(ini, row.Section, row.Key, SameText(row.Default, "TRUE"));
        case TKeyKind::Day:
            return ReadDaySetting(ini, row.Section, row.Key, today + std::stoi(row.Default));
    }
    // Reached only for a kind the switch does not list.
    return std::string();
}

}  // namespace

TRoundingSettings TRunSettings::RoundingFor(std::string_view scriptFileName) const {
    // The map compares names with TTextLess, so the script's own section is looked up by name as
    // ordered there; without it PARAMS applies, and default rounding only when PARAMS is missing,
    // which never happens for a value built by LoadRunSettings.
    auto own = Rounding.find(scriptFileName);
    if (own != Rounding.end())
        return own->second;
    auto params = Rounding.find(std::string_view(ks::SecParams));
    return params != Rounding.end() ? params->second : TRoundingSettings{};
}

bool TRunSettings::ScriptTicked(std::string_view scriptFileName) const {
    auto found = ScriptsTicked.find(scriptFileName);
    // A script with no [SCRIPTS] entry counts as ticked; only an entry stored as false leaves it
    // out.
    return found == ScriptsTicked.end() || found->second;
}

TRunSettings LoadRunSettings(const std::string& settingsFile, const std::string& currentDir) {
    TRunSettings settings;
    // Kept as given, possibly ""; ReadSettingsFile and the writers resolve "" to the program's
    // file.
    settings.SettingsFile = settingsFile;
    TIniFile ini = ReadSettingsFile(settingsFile);
    std::string formatsOrigin = kFormatsFromSection;
    // This tests the copy just read; EnsureFormatsSection tests the file itself again before
    // writing.
    if (!ini.SectionExists(ks::SecFormats)) {
        // The first run writes the section; the file is read again only then.
        formatsOrigin = EnsureFormatsSection(settingsFile);
        ini = ReadSettingsFile(settingsFile);
    }
    // One reading of today serves both day keys, so DATAINI and DATAFIM agree even across
    // midnight.
    const TDateTime today = Date();
    // Rows are read in table order and each store may change the value: HTTP TIMEOUT below 1
    // becomes 1, and METHOD "POST" gives 0 while any other text gives 1.
    for (const TKeyRow& row : kRunKeys)
        row.Store(settings, ReadKey(ini, row, today));
    // An empty OUTPUT is the default folder too, never the current folder itself.
    if (IsBlank(settings.OutputDir) || SameText(Trim(settings.OutputDir), ks::DefOutput))
        settings.OutputDir = IncludeTrailingPathDelimiter(currentDir) + "output";
    // Any section may be a script's own rounding section.
    for (const std::string& section : ini.ReadSections())
        settings.Rounding[section] = ReadRoundingSection(ini, section);
    // PARAMS is stored even when the file has no such section, so RoundingFor always has it to
    // fall back on.
    settings.Rounding[ks::SecParams] = ReadRoundingSection(ini, ks::SecParams);
    for (const std::string& script : ini.ReadSection(ks::SecScripts))
        settings.ScriptsTicked[script] = ReadWholeNumberSetting(ini, ks::SecScripts, script, 1) != 0;
    // The formats come from the same reading as the other keys, with the origin found above.
    const TRunFormats formats = RunFormatsFrom(ini, formatsOrigin);
    settings.Formats = formats.Formats;
    settings.FormatsDescription = formats.Description;
    return settings;
}

}  // namespace brevan
