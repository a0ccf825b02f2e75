#include "rtl/TempFiles.h"

#include "rtl/Exception.h"
#include "rtl/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <unistd.h>

namespace brevan {

namespace {

struct TRegistry {
    std::mutex lock;
    std::set<std::string> paths;
};

TRegistry& Registry() {
    static TRegistry* registry = new TRegistry;  // outlives every static destructor
    return *registry;
}

std::string TempFolder() {
    const char* env = std::getenv("TMPDIR");
    return IncludeTrailingPathDelimiter(env != nullptr && *env != '\0' ? env : "/tmp");
}

std::string RandomTempName(const std::string& folder) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, 8);
    std::uniform_int_distribution<int> letter(0, 'Y' - 'A');
    std::string name = folder + "TMP" + static_cast<char>('0' + digit(random));
    for (int i = 0; i < 4; ++i) name += static_cast<char>('A' + letter(random));
    return name + ".TMP";
}

}  // namespace

int CreateTemporaryFile(std::string& path) {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0) registry.paths.insert(path);
    return fd;
}

bool PublishTemporaryFile(const std::string& path, const std::string& target) {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    if (::rename(path.c_str(), target.c_str()) != 0) return false;
    registry.paths.erase(path);
    return true;
}

void DeleteTemporaryFile(const std::string& path) {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    ::unlink(path.c_str());
    registry.paths.erase(path);
}

void RemoveTemporaryFilesForStop() {
    TRegistry& registry = Registry();
    registry.lock.lock();  // never released: the process ends right after
    for (const std::string& path : registry.paths) ::unlink(path.c_str());
    registry.paths.clear();
}

std::string TempFileName() {
    std::string folder = TempFolder();
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    int error = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string name = RandomTempName(folder);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            registry.paths.insert(name);
            return name;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    throw EFileError("Cannot create a temporary file in " + folder + ": " + std::strerror(error));
}

}  // namespace brevan
