/*
 * Builds a run's date and time formats from the [FORMATS] section of the settings file.
 * EnsureFormatsSection writes the section from the locale's LC_TIME when it is missing and returns
 * where the formats came from. RunFormatsFrom then reads the five keys, defaulting each missing
 * key, rejecting blank values, separators that are not exactly one character and locales without
 * time names. LoadRunFormats runs the two in that order, so the read sees a section that was just
 * written.
 */
#include "app/RunFormats.h"

#include "app/Settings.h"
#include "app/SettingsKeys.h"
#include "rtl/Exception.h"
#include "rtl/IniFile.h"
#include "rtl/StrUtils.h"

#include <utility>
#include <vector>

namespace brevan {

namespace ks = settings;

namespace {

// The five keys as the locale's LC_TIME gives them.
std::vector<std::pair<std::string, TSettingValue>> KeysFromLocale() {
    const TFormatSettings fs = LocaleTimeFormats();
    const std::string locale = TimeLocaleName();
    TFormatSettings names;
    // The locale falls back to "C" when its time names cannot be read, so the section written here
    // holds a locale that RunFormatsFrom accepts on this machine; names is only scratch space for
    // that test.
    return {{ks::KeyShortDateFormat, fs.ShortDateFormat},
            {ks::KeyLongTimeFormat, fs.LongTimeFormat},
            {ks::KeyDateSeparator, fs.DateSeparator},
            {ks::KeyTimeSeparator, fs.TimeSeparator},
            {ks::KeyLocale, TryReadTimeNames(names, locale) ? locale : std::string("C")}};
}

[[noreturn]] void BadValue(const char* key, const std::string& value, const std::string& why) {
    ThrowBadSetting(ks::SecFormats, key, value, why);
}

// The value of key, or def when the key is missing; an empty value is an error.
std::string ReadKey(const TIniFile& ini, const char* key, const std::string& def) {
    // A missing key takes the default, but a key that is present with a blank value is an error,
    // so "DATESEPARATOR=" is never read as the default.
    if (!ini.ValueExists(ks::SecFormats, key))
        return def;
    std::string value = Trim(ini.ReadString(ks::SecFormats, key, ""));
    if (value.empty())
        BadValue(key, value, "is empty");
    return value;
}

std::string ReadSeparator(const TIniFile& ini, const char* key, const std::string& def) {
    std::string value = ReadKey(ini, key, def);
    // Utf8Length counts characters, not bytes, so a one-character separator stored in several
    // UTF-8 bytes passes.
    if (Utf8Length(value) != 1)
        BadValue(key, value, "is not one character");
    return value;
}

}  // namespace

std::string EnsureFormatsSection(const std::string& settingsFile) {
    // A blank name stands for the program's settings file, for the test and for the write alike.
    const std::string file = IsBlank(settingsFile) ? GetSettingsFileName() : settingsFile;
    if (SettingsSectionExists(ks::SecFormats, file))
        return kFormatsFromSection;
    WriteSettings(TSettingKind::Text, ks::SecFormats, file, KeysFromLocale());
    return "written to [FORMATS] from the locale " + TimeLocaleName();
}

TRunFormats RunFormatsFrom(const TIniFile& ini, const std::string& origin) {
    TRunFormats result;
    TFormatSettings& fs = result.Formats;
    // A default-constructed TFormatSettings gives the value of each key that is missing.
    const TFormatSettings c;
    fs.ShortDateFormat = ReadKey(ini, ks::KeyShortDateFormat, c.ShortDateFormat);
    fs.LongTimeFormat = ReadKey(ini, ks::KeyLongTimeFormat, c.LongTimeFormat);
    fs.DateSeparator = ReadSeparator(ini, ks::KeyDateSeparator, c.DateSeparator);
    fs.TimeSeparator = ReadSeparator(ini, ks::KeyTimeSeparator, c.TimeSeparator);
    const std::string locale = ReadKey(ini, ks::KeyLocale, "C");
    // TryReadTimeNames fills in fs's day and month names for the locale; a locale it cannot load
    // stops the run with an error naming the key.
    if (!TryReadTimeNames(fs, locale))
        BadValue(ks::KeyLocale, locale, "is not a locale installed on this machine (locale -a lists them)");
    // For example: "Formats: short date ..., names C, decimal . (from [FORMATS])"; the decimal
    // point is always "." whatever the section says.
    result.Description = "Formats: short date " + fs.ShortDateFormat + ", long time " + fs.LongTimeFormat +
                         ", date separator " + fs.DateSeparator + ", time separator " + fs.TimeSeparator +
                         ", names " + locale + ", decimal . (" + origin + ")";
    return result;
}

TRunFormats LoadRunFormats(const std::string& settingsFile) {
    // The section must be ensured before the file is read, or a section written just now would be
    // missing from the values read.
    const std::string origin = EnsureFormatsSection(settingsFile);
    return RunFormatsFrom(ReadSettingsFile(settingsFile), origin);
}

}  // namespace brevan
