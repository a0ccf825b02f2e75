// Process-wide state that start-up sets and the rest of the system reads.
#pragma once

#include <string>

namespace brevan {

// "Brevan ETL": names the per-user settings folder.
constexpr const char* ApplicationTitle = "Brevan ETL";

// The process runs unattended: errors are logged and swallowed instead of shown.
extern bool AutoMode;
// -INI was given: the settings file and the run log live in the program's folder.
extern bool SettingsBesideProgram;
// --settings FILE was given (an absolute path): the settings file, with the
// run log and the locks beside it. "" when not given.
extern std::string SettingsFileGiven;

}  // namespace brevan
