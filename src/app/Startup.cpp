#include "app/Startup.h"

namespace brevan {

int RunStartup(int, char**) { return 0; }

}  // namespace brevan
