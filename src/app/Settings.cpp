/*
 * Finds the settings file and the program's data folder, and reads and writes typed settings
 * values. Reads hold a process-wide reentrant lock while the file is loaded; writes hold it and a
 * lock on the file itself while the file is read, changed and saved, so writers in other processes
 * keep their keys. Two kinds of readers exist: ReadSetting and Convert fall back to the default on
 * text they cannot convert, while the ReadWholeNumber, ReadTrueFalse and ReadDay readers stop with
 * ThrowBadSetting. Day numbers are checked against the window from FirstWindowDay to the end of
 * LastWindowDay.
 */
#include "app/Settings.h"

#include "app/AppGlobals.h"
#include "app/RunLog.h"
#include "app/SettingsFileLock.h"
#include "app/SettingsKeys.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/IniFile.h"
#include "rtl/Lock.h"
#include "rtl/Process.h"
#include "rtl/StrUtils.h"

#include <cmath>
#include <cstdlib>

namespace brevan {

namespace {

// Guards the open-read-or-write-save sequence of ReadSetting and WriteSetting.
TReentrantLock& SettingsLock() {
    // A function-local static, built on first use and shared by every thread.
    static TReentrantLock lock;
    return lock;
}

// A blank name stands for the program's settings file.
std::string ResolveFile(const std::string& file) { return IsBlank(file) ? GetSettingsFileName() : file; }

std::int64_t TextToInteger(std::string_view text, std::int64_t def) { return StrToInt64Def(std::string(text), def); }

double TextToFloat(std::string_view text, double def) {
    double value = 0;
    // CFormats makes "." the decimal point whatever the locale.
    return TryStrToFloat(std::string(text), value, CFormats()) ? value : def;
}

// The default is converted by the same rules, falling back to 0: Integer "abc" with default "5"
// gives 5, and with default "x" gives 0. For Boolean any non-zero whole number is true, and text
// that is not one takes the default's value.
TSettingValue Convert(TSettingKind kind, std::string_view stored, std::string_view def) {
    switch (kind) {
        case TSettingKind::Integer: return TextToInteger(stored, TextToInteger(def, 0));
        case TSettingKind::Float: return TextToFloat(stored, TextToFloat(def, 0));
        case TSettingKind::Boolean: return TextToInteger(stored, TextToInteger(def, 0)) != 0;
        case TSettingKind::Text: return std::string(stored);
    }
    return std::string(stored);
}

std::string ValueText(const TSettingValue& value) {
    struct Visitor {
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(double v) const { return FloatToStr(v, CFormats()); }
        // Booleans are written as "1" and "0", the form Convert reads back.
        std::string operator()(bool v) const { return v ? "1" : "0"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

// The value is rewritten as text of the kind being stored: " 12 " stored as Integer becomes "12",
// and a Boolean stored as text "5" becomes "1".
std::string KindText(TSettingKind kind, const TSettingValue& value) {
    std::string text = ValueText(value);
    switch (kind) {
        case TSettingKind::Integer: return std::to_string(StrToInt64(Trim(text)));
        case TSettingKind::Float: return FloatToStr(StrToFloat(Trim(text), CFormats()), CFormats());
        case TSettingKind::Boolean:
            if (auto b = std::get_if<bool>(&value)) return *b ? "1" : "0";
            return StrToInt64(Trim(text)) != 0 ? "1" : "0";
        case TSettingKind::Text: return text;
    }
    return text;
}

// Absolute means starting with the path delimiter; a missing variable (null) is not absolute.
bool IsAbsolutePath(const char* path) { return path != nullptr && path[0] == PathDelim; }

// The per-user configuration folder. Never a folder relative to the current
// one: without an absolute XDG_CONFIG_HOME or HOME there is none.
std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset, but a relative one is an error rather than a
    // reason to use HOME.
    if (xdg && *xdg) {
        if (!IsAbsolutePath(xdg)) {
            throw EFileError("No folder for the settings file and the run log: XDG_CONFIG_HOME is not an "
                             "absolute path (\"" + std::string(xdg) + "\")");
        }
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (!IsAbsolutePath(home)) {
        throw EFileError("No folder for the settings file and the run log: HOME is not set to an absolute "
                         "path and XDG_CONFIG_HOME is not set");
    }
    // HOME "/home/u" gives "/home/u/.config".
    return std::string(home) + "/.config";
}

}  // namespace

std::string GetAppDataDir() {
    // Order of choice: the folder of a settings file given explicitly, then the program's own
    // folder, then the configuration folder plus ApplicationTitle.
    if (!SettingsFileGiven.empty()) return ExtractFilePath(SettingsFileGiven);
    if (SettingsBesideProgram) return GetExecutableDir();
    std::string dir = IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(ConfigHome()) + ApplicationTitle);
    // The folder, and any missing parent, is created on every call that reaches this step.
    ForceDirectories(dir);
    return dir;
}

std::string GetSettingsFileName() {
    if (!SettingsFileGiven.empty()) return SettingsFileGiven;
    // The program's file name with ".ini": "/opt/bin/brevan-etl" gives the data folder plus
    // "brevan-etl.ini".
    return GetAppDataDir() + ChangeFileExt(ExtractFileName(GetExecutablePath()), ".ini");
}

std::string GetScriptsDir() {
    const std::string besideSettings = GetAppDataDir() + "scripts";
    // The folder beside the settings file comes first, then "scripts" under the current folder,
    // then the current folder itself (with a trailing delimiter).
    if (DirectoryExists(besideSettings)) return besideSettings;
    const std::string current = GetCurrentDir();
    const std::string scripts = IncludeTrailingPathDelimiter(current) + "scripts";
    return DirectoryExists(scripts) ? scripts : IncludeTrailingPathDelimiter(current);
}

TIniFile ReadSettingsFile(const std::string& file) {
    // The lock is held only while the file is loaded into the returned TIniFile.
    TLockGuard guard(SettingsLock());
    return TIniFile(ResolveFile(file));
}

TSettingValue ReadSetting(const TIniFile& ini, TSettingKind kind, std::string_view section, std::string_view key,
                          std::string_view def) {
    // A missing key converts the default; a key that is present converts its stored text, with the
    // default used only when that text cannot be converted.
    if (!ini.ValueExists(section, key)) return Convert(kind, def, def);
    return Convert(kind, ini.ReadString(section, key, def), def);
}

TSettingValue ReadSetting(TSettingKind kind, std::string_view section, std::string_view key,
                          const std::string& file, std::string_view def) {
    return ReadSetting(ReadSettingsFile(file), kind, section, key, def);
}

void WriteSetting(TSettingKind kind, std::string_view section, std::string_view key, const std::string& file,
                  const TSettingValue& value) {
    // One key goes through WriteSettings, so it takes the same locks and the same save.
    WriteSettings(kind, section, file, {{std::string(key), value}});
}

void WriteSettings(TSettingKind kind, std::string_view section, const std::string& file,
                   const std::vector<std::pair<std::string, TSettingValue>>& values) {
    // The in-process lock comes first, then the lock on the file; being reentrant, it lets a
    // thread that already holds it call in again.
    TLockGuard guard(SettingsLock());
    const std::string path = ResolveFile(file);
    // Read, changed and replaced under the file's lock: a writer in another
    // process (the window, another run) keeps its keys.
    TSettingsFileLock fileLock(path);
    TIniFile ini(path);
    for (const auto& [key, value] : values) ini.WriteString(section, key, KindText(kind, value));
    // UpdateFile saves with mode 0600 and returns a notice when there is something to say, which
    // goes to the run log as a warning.
    if (const std::string notice = ini.UpdateFile(0600); !notice.empty())
        WriteLog("Warning: " + notice);
}

std::int64_t ReadIntegerSetting(std::string_view section, std::string_view key, std::string_view def,
                                const std::string& file) {
    return std::get<std::int64_t>(ReadSetting(TSettingKind::Integer, section, key, file, def));
}

std::string ReadTextSetting(std::string_view section, std::string_view key, std::string_view def,
                            const std::string& file) {
    return std::get<std::string>(ReadSetting(TSettingKind::Text, section, key, file, def));
}

double ReadDaySetting(std::string_view section, std::string_view key, double defaultDay, const std::string& file) {
    return ReadDaySetting(ReadSettingsFile(file), section, key, defaultDay);
}

void ThrowBadSetting(std::string_view section, std::string_view key, const std::string& value,
                     const std::string& why) {
    // For example: "The setting TIMEOUT=abc in [HTTP] is not a whole number; correct it in the
    // settings file".
    throw Exception("The setting " + std::string(key) + "=" + value + " in [" + std::string(section) + "] " + why +
                    "; correct it in the settings file");
}

namespace {

std::string TrimmedValue(const TIniFile& ini, std::string_view section, std::string_view key) {
    return Trim(std::get<std::string>(ReadSetting(ini, TSettingKind::Text, section, key, "")));
}

}  // namespace

// The upper bound is the start of the day after LastWindowDay, so a time on the last day passes;
// NaN and infinities never do.
bool IsWindowDay(double day) { return std::isfinite(day) && day >= FirstWindowDay && day < LastWindowDay + 1; }

bool TryWindowDayParam(const std::string& text, double& day) {
    std::int64_t number = 0;
    // An ISO day is tried first; otherwise only a whole number passes, so "1.5" is refused here
    // though ReadDaySetting takes it.
    if (TryISODayToDate(text, day)) return IsWindowDay(day);
    if (!TryStrToInt64(text, number)) return false;
    day = static_cast<double>(number);
    return IsWindowDay(day);
}

std::string WindowDaysText() { return "a day number from 1 (31 December 1899) to 2958465 (31 December 9999)"; }

double ReadDaySetting(const TIniFile& ini, std::string_view section, std::string_view key, double defaultDay) {
    const std::string text = TrimmedValue(ini, section, key);
    if (text.empty()) return defaultDay;
    double day = 0;
    // An ISO day or a decimal number with "." passes; a value that converts to an infinity or NaN
    // counts as not a day number.
    if (!TryISODayToDate(text, day) && (!TryStrToFloat(text, day, CFormats()) || !std::isfinite(day)))
        ThrowBadSetting(section, key, text, "is not a day number");
    if (!IsWindowDay(day)) ThrowBadSetting(section, key, text, "is not " + WindowDaysText());
    // The time of day is dropped: 45000.75 gives 45000.
    return std::trunc(day);
}

std::int64_t ReadWholeNumberSetting(const TIniFile& ini, std::string_view section, std::string_view key,
                                    std::int64_t def) {
    const std::string text = TrimmedValue(ini, section, key);
    // A blank or missing value gives the default; " 12 " gives 12, while "1.0" or "12x" is an
    // error.
    if (text.empty()) return def;
    std::int64_t value = 0;
    if (!TryStrToInt64(text, value)) ThrowBadSetting(section, key, text, "is not a whole number");
    return value;
}

bool ReadTrueFalseSetting(const TIniFile& ini, std::string_view section, std::string_view key, bool def) {
    const std::string text = TrimmedValue(ini, section, key);
    if (text.empty()) return def;
    // Only TRUE and FALSE, in any case, are accepted; "1" or "yes" is an error.
    if (SameText(text, "TRUE")) return true;
    if (SameText(text, "FALSE")) return false;
    ThrowBadSetting(section, key, text, "is not TRUE or FALSE");
}

std::string ReadSectionText(std::string_view section, const std::string& file) {
    std::string text;
    // Each line as the file gives it, followed by CR LF, the last one included; a missing section
    // gives "".
    for (const std::string& line : TIniFile(ResolveFile(file)).ReadSectionValues(section)) {
        text.append(line).append("\r\n");
    }
    return text;
}

bool SettingsSectionExists(std::string_view section, const std::string& file) {
    // The file is loaded again for each call.
    return TIniFile(ResolveFile(file)).SectionExists(section);
}

TRoundingSettings ReadRoundingSettings(std::string_view scriptFileName, const std::string& file) {
    const TIniFile ini = ReadSettingsFile(file);
    // The script's own section is used only when the file has one by that name; otherwise PARAMS.
    return ReadRoundingSection(ini, ini.SectionExists(scriptFileName) ? scriptFileName : settings::SecParams);
}

TRoundingSettings ReadRoundingSection(const TIniFile& ini, std::string_view section) {
    auto read = [&](const char* key, const char* def) {
        // Each key's default text is converted with 0 for text that is not a number; a stored
        // value is read strictly, so a bad one stops with an error naming section and key.
        return static_cast<int>(ReadWholeNumberSetting(ini, section, key, StrToInt64Def(def, 0)));
    };
    TRoundingSettings r;
    r.RoundCurr = read(settings::KeyRoundCurr, settings::DefRoundCurr);
    r.RoundTot = read(settings::KeyRoundTot, settings::DefRoundTot);
    r.RoundQnt = read(settings::KeyRoundQnt, settings::DefRoundQnt);
    return r;
}

}  // namespace brevan
