// The settings file: where it lives and how values of each kind are read and
// written. Every call opens the file, does its work and, for writes, saves the
// whole file before returning. An empty or blank file name means the
// program's settings file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "rtl/IniFile.h"

namespace brevan {

enum class TSettingKind { Integer = 0, Float = 1, Boolean = 2, Text = 3 };
using TSettingValue = std::variant<std::int64_t, double, bool, std::string>;

// The folder of the settings file and the run log, with a trailing separator:
// the folder of the file --settings names, the program's folder with -INI,
// else "$XDG_CONFIG_HOME/Brevan ETL/" (by
// default "~/.config/Brevan ETL/"), created when missing. Raises EFileError
// when XDG_CONFIG_HOME is relative, or unset while HOME is unset or relative.
std::string GetAppDataDir();
// The file --settings names, else GetAppDataDir() + the program file's name
// with the extension ".ini".
std::string GetSettingsFileName();
// Where scripts are read: "scripts" beside the settings file when that folder
// exists, else ./scripts of the working folder when it exists, else the
// working folder.
std::string GetScriptsDir();

// Reads one value of the kind; def is given as text and converted to the kind.
// Missing file, section or key, or an unreadable number, give the default.
TSettingValue ReadSetting(TSettingKind kind, std::string_view section, std::string_view key,
                          const std::string& file = "", std::string_view def = "");
// The whole settings file as it is now, for a value built from many keys
// in one reading.
TIniFile ReadSettingsFile(const std::string& file = "");
// One value of a settings file already read, by the rules of ReadSetting.
TSettingValue ReadSetting(const TIniFile& ini, TSettingKind kind, std::string_view section, std::string_view key,
                          std::string_view def);

// Writes one value converted to the kind (raises EConvertError when a text is
// not a number of the kind) and saves the file (mode 0600 when created).
void WriteSetting(TSettingKind kind, std::string_view section, std::string_view key, const std::string& file,
                  const TSettingValue& value);

// Writes several values of one kind into one section with a single save.
void WriteSettings(TSettingKind kind, std::string_view section, const std::string& file,
                   const std::vector<std::pair<std::string, TSettingValue>>& values);

std::int64_t ReadIntegerSetting(std::string_view section, std::string_view key, std::string_view def,
                                const std::string& file = "");
std::string ReadTextSetting(std::string_view section, std::string_view key, std::string_view def,
                            const std::string& file = "");
// The days a date window may hold: 1 (31 December 1899) to 2958465 (31
// December 9999), the last day a date can have.
constexpr double FirstWindowDay = 1;
constexpr double LastWindowDay = 2958465;
bool IsWindowDay(double day);
// "a day number from 1 (31 December 1899) to 2958465 (31 December 9999)"
std::string WindowDaysText();
// A day of a window given on the command line: yyyy-mm-dd or a whole day
// number (never a locale's form, so that a run means the same everywhere).
bool TryWindowDayParam(const std::string& text, double& day);

// A day of the date window, stored as a day number (written yyyy-mm-dd by
// hand is read too); a fractional part is cut to whole days. A missing or empty value gives defaultDay; any other value
// that is not such a day (not a number, or outside the days above) raises,
// so a damaged date window is never replaced by a guess.
double ReadDaySetting(std::string_view section, std::string_view key, double defaultDay,
                      const std::string& file = "");
double ReadDaySetting(const TIniFile& ini, std::string_view section, std::string_view key, double defaultDay);
// Raises "The setting KEY=value in [SECTION] <why>; correct it in the
// settings file": the one wording of a value the program cannot take.
[[noreturn]] void ThrowBadSetting(std::string_view section, std::string_view key, const std::string& value,
                                  const std::string& why);
// A whole number; a missing or empty value gives def, any other value that is
// not a whole number raises an error naming section, key and value.
std::int64_t ReadWholeNumberSetting(const TIniFile& ini, std::string_view section, std::string_view key,
                                    std::int64_t def);
// TRUE or FALSE in any letter case; missing or empty gives def, anything else raises.
bool ReadTrueFalseSetting(const TIniFile& ini, std::string_view section, std::string_view key, bool def);

// All key=value lines of a section, one per line (CR LF), in file order.
std::string ReadSectionText(std::string_view section, const std::string& file = "");
bool SettingsSectionExists(std::string_view section, const std::string& file = "");

// Decimal places handed to scripts. A section named after the script file,
// when present, supplies all three (each with its own default); otherwise PARAMS.
struct TRoundingSettings {
    int RoundCurr = 2;
    int RoundTot = 2;
    int RoundQnt = 3;
};
TRoundingSettings ReadRoundingSettings(std::string_view scriptFileName, const std::string& file = "");
// The three rounding keys of one section of a settings file already read
// (whole numbers, ReadWholeNumberSetting).
TRoundingSettings ReadRoundingSection(const TIniFile& ini, std::string_view section);

}  // namespace brevan
