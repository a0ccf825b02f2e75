// Process-wide state that start-up sets and the rest of the system reads.
#pragma once

#include <string>

namespace brevan {

// "Brevan ETL": names the per-user settings folder.
constexpr const char* ApplicationTitle = "Brevan ETL";

// The process runs unattended: errors are logged and swallowed instead of shown.
extern bool AutoMode;
// --dry-run was given with -AUTO: scripts run inside transactions that are
// rolled back and nothing leaves the run. The run's settings carry it
// (TRunSettings::DryRun); this copy is for the script hosts, which the
// settings do not reach (a block's file access, statements that would
// commit by themselves).
extern bool DryRun;
// -INI was given: the settings file and the run log live in the program's folder.
extern bool SettingsBesideProgram;
// --settings FILE was given (an absolute path): the settings file, with the
// run log and the locks beside it. "" when not given.
extern std::string SettingsFileGiven;

}  // namespace brevan
