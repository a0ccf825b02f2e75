// Process-wide state that start-up sets and the rest of the system reads.
#pragma once

namespace brevan {

// "Brevan ETL": names the per-user settings folder.
constexpr const char* ApplicationTitle = "Brevan ETL";

// The process runs unattended: errors are logged and swallowed instead of shown.
extern bool AutoMode;
// -INI was given: the settings file and the run log live in the program's folder.
extern bool SettingsBesideProgram;

}  // namespace brevan
