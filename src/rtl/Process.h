// Facts about the running process.
#pragma once

#include <functional>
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

// How a program that was waited for ended.
struct TProgramEnd {
    bool Started = false;
    std::string Error;     // why it could not start
    bool Stopped = false;  // still running at the limit (or given up): SIGTERM, SIGKILL 5 s later
    int ExitStatus = -1;   // when it exited
    int Signal = 0;        // when a signal ended it
    bool Succeeded() const { return Started && !Stopped && ExitStatus == 0; }
};

// Starts a program as StartDetachedProgram does and waits up to `seconds`
// for it to end (giveUp, asked while waiting, ends the wait early); a
// program still running then is stopped with its process group.
TProgramEnd RunProgramWithin(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                             const std::function<bool()>& giveUp = {});

}  // namespace brevan
