#include "app/AppGlobals.h"

namespace brevan {

bool AutoMode = false;
bool SettingsBesideProgram = false;

}  // namespace brevan
