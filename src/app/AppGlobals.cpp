/*
 * Definitions of the start-up flags; each starts false or empty.
 */
#include "app/AppGlobals.h"

namespace brevan {

bool AutoMode = false;
bool DryRun = false;
bool SettingsBesideProgram = false;
std::string SettingsFileGiven;

}  // namespace brevan
