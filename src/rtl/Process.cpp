#include "rtl/Process.h"

#include "rtl/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brevan {

int GetProcessId() { return static_cast<int>(::getpid()); }

std::string GetExecutablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string GetExecutableDir() { return ExtractFilePath(GetExecutablePath()); }

namespace {

// Children started here are reaped as later ones start, so a long run that
// starts many programs leaves no zombies behind.
std::mutex StartedLock;
std::vector<pid_t> StartedChildren;

void ReapFinishedChildren() {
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
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    posix_spawn_file_actions_t Actions;
    posix_spawnattr_t Attributes;
};

}  // namespace

bool StartDetachedProgram(const std::string& program, const std::vector<std::string>& arguments,
                          std::string& error) {
    std::vector<std::string> argv;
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
    for (std::string& item : argv) pointers.push_back(item.data());
    pointers.push_back(nullptr);

    TSpawnSetup setup;
    std::lock_guard<std::mutex> guard(StartedLock);
    ReapFinishedChildren();
    pid_t pid = 0;
    int code = ::posix_spawnp(&pid, pointers[0], &setup.Actions, &setup.Attributes, pointers.data(), environ);
    if (code != 0) {
        error = std::string(std::strerror(code));
        return false;
    }
    StartedChildren.push_back(pid);
    return true;
}

}  // namespace brevan
