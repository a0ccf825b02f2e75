/*
 * Starts other programs through posix_spawnp, each in a new session with standard input read from
 * /dev/null, and either leaves them running or waits for them within a time limit.
 * StartDetachedProgram records each child under a lock and reaps finished ones on later calls.
 * RunProgramWithin waits on its own child and, after the limit or when giveUp answers true, stops
 * its whole session with SIGTERM and then, five seconds later, SIGKILL. The executable's own path
 * is read from /proc/self/exe.
 */
#include "rtl/Process.h"

#include "rtl/Files.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp, so children inherit this process's environment.
extern char** environ;

namespace brevan {

int GetProcessId() { return static_cast<int>(::getpid()); }

std::string GetExecutablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    // Gives an empty text when the link cannot be read, as on systems without /proc.
    return error ? std::string() : path.string();
}

std::string GetExecutableDir() { return ExtractFilePath(GetExecutablePath()); }

namespace {

// Children started here are reaped as later ones start, so a long run that
// starts many programs leaves no zombies behind.
std::mutex StartedLock;
// Guarded by StartedLock; holds the detached children not yet reaped.
std::vector<pid_t> StartedChildren;

void ReapFinishedChildren() {
    // waitpid with WNOHANG returns 0 while the child runs; a reaped child returns its pid and an
    // unknown one -1, and both leave the list.
    std::erase_if(StartedChildren, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsPlainFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

class TSpawnSetup {
public:
    TSpawnSetup() {
        ::posix_spawn_file_actions_init(&Actions);
        ::posix_spawnattr_init(&Attributes);
        ::posix_spawn_file_actions_addopen(&Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSID);
    }
    ~TSpawnSetup() {
        ::posix_spawn_file_actions_destroy(&Actions);
        ::posix_spawnattr_destroy(&Attributes);
    }
    // Copying would destroy the same spawn objects twice.
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    posix_spawn_file_actions_t Actions;
    posix_spawnattr_t Attributes;
};

}  // namespace

namespace {

// Starts program as StartDetachedProgram describes; false with the reason in
// error when nothing could be started.
bool SpawnProgram(const std::string& program, const std::vector<std::string>& arguments, pid_t& pid,
                  std::string& error) {
    std::vector<std::string> argv;
    // A path with a slash that is not executable is opened with xdg-open when it is a plain file
    // and no arguments are given, and is rejected otherwise; a bare name is searched on PATH by
    // posix_spawnp.
    if (program.find('/') != std::string::npos && !IsExecutableFile(program)) {
        if (!IsPlainFile(program) || !arguments.empty()) {
            error = "\"" + program + "\" is not an executable file";
            return false;
        }
        argv = {"xdg-open", program};
    } else {
        argv.push_back(program);
        argv.insert(argv.end(), arguments.begin(), arguments.end());
    }
    std::vector<char*> pointers;
    // The pointers refer into argv, which must stay alive until the spawn below returns.
    for (std::string& item : argv) pointers.push_back(item.data());
    pointers.push_back(nullptr);

    TSpawnSetup setup;
    int code = ::posix_spawnp(&pid, pointers[0], &setup.Actions, &setup.Attributes, pointers.data(), environ);
    if (code != 0) {
        // posix_spawnp returns the error number rather than setting errno.
        error = std::string(std::strerror(code));
        return false;
    }
    return true;
}

// Waits up to `until` for the child; true when it ended (status set).
bool WaitUntil(pid_t pid, std::chrono::steady_clock::time_point until, int& status,
               const std::function<bool()>& giveUp) {
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // A waitpid failure other than an interruption also ends the wait, leaving status as it
        // was.
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= until || (giveUp && giveUp())) return false;
        // Polls every 20 ms, so giveUp is asked about that often.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          std::string& error) {
    std::lock_guard<std::mutex> guard(StartedLock);
    ReapFinishedChildren();
    pid_t pid = 0;
    if (!SpawnProgram(program, arguments, pid, error)) return false;
    StartedChildren.push_back(pid);
    return true;
}

TProgramEnd RunProgramWithin(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                             const std::function<bool()>& giveUp) {
    TProgramEnd end;
    pid_t pid = 0;
    // Returns at once with the reason in Error, before Started is set.
    if (!SpawnProgram(program, arguments, pid, end.Error)) return end;
    end.Started = true;
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!WaitUntil(pid, start + std::chrono::seconds(seconds), status, giveUp)) {
        // The program runs in a session of its own: its whole group goes.
        end.Stopped = true;
        ::kill(-pid, SIGTERM);
        // After SIGTERM the group gets five seconds, then SIGKILL and an unbounded wait, so the
        // child is reaped before this returns.
        if (!WaitUntil(pid, std::chrono::steady_clock::now() + std::chrono::seconds(5), status, {})) {
            ::kill(-pid, SIGKILL);
            WaitUntil(pid, std::chrono::steady_clock::time_point::max(), status, {});
        }
    }
    // Only one of ExitStatus and Signal is set, from the status waitpid reported.
    if (WIFEXITED(status)) end.ExitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) end.Signal = WTERMSIG(status);
    return end;
}

}  // namespace brevan
