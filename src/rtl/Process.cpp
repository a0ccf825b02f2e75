#include "rtl/Process.h"

#include "rtl/Files.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace brevan {

int GetProcessId() { return static_cast<int>(::getpid()); }

std::string GetExecutablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string GetExecutableDir() { return ExtractFilePath(GetExecutablePath()); }

void SleepMilliseconds(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace brevan
