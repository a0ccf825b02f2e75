// The formats of a run, built once when it starts.
//
// Numbers always use "." and "," (a number a script prints into SQL is valid
// SQL in every locale). Dates and times come from the [FORMATS] section of
// the settings file; a run that finds no such section writes it from the
// locale's LC_TIME, so that later runs from cron and from a terminal write
// the same bytes.
#pragma once

#include <string>

#include "rtl/FormatSettings.h"
#include "rtl/IniFile.h"

namespace brevan {

struct TRunFormats {
    TFormatSettings Formats;
    // For the run log: which formats are in effect and where they came from.
    std::string Description;
};

// Reads [FORMATS] of the settings file ("" the program's), writing it first
// when missing. A key that is empty, a separator of more than one character
// or a locale that is not installed raises an error naming key and value.
TRunFormats LoadRunFormats(const std::string& settingsFile);

// The two steps of LoadRunFormats, for a reader that takes many keys from one
// reading of the file: writes [FORMATS] from the locale when the file has
// none and says where the formats come from; then reads them from the file.
std::string EnsureFormatsSection(const std::string& settingsFile);
// The origin of formats read from an existing [FORMATS].
inline constexpr const char* kFormatsFromSection = "from [FORMATS]";
TRunFormats RunFormatsFrom(const TIniFile& ini, const std::string& origin);

}  // namespace brevan
