// Facts about the running process.
#pragma once

#include <string>
#include <vector>

namespace brevan {

int GetProcessId();
// The absolute path of the running program file.
std::string GetExecutablePath();
// Its folder, with a trailing separator.
std::string GetExecutableDir();

// Starts a program the way the shell's "open" verb would, without waiting:
// an executable (a path, or a name found on PATH) runs with the argument
// vector [program, arguments...], no shell in between, in a session of its
// own with standard input from /dev/null; an existing file that is not
// executable is opened with xdg-open when no argument is given. Returns
// false with the reason in error when nothing could be started.
bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          std::string& error);

}  // namespace brevan
