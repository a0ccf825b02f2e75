// Facts about the running process.
#pragma once

#include <string>

namespace brevan {

int GetProcessId();
// The absolute path of the running program file.
std::string GetExecutablePath();
// Its folder, with a trailing separator.
std::string GetExecutableDir();
// Blocks the calling thread.
void SleepMilliseconds(int milliseconds);

}  // namespace brevan
