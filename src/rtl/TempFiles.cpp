/*
 * Keeps a process-wide registry of the temporary files created here, so that each can later be
 * renamed into place, deleted, or unlinked when the process stops. CreateTemporaryFile fills the
 * six-character random part of a pattern, creates the file exclusively and keeps an exclusive
 * flock on its descriptor. RemoveAbandonedTemporaryFiles scans the pattern's folder and unlinks
 * matching regular files whose flock it can take. Every function that touches the registry's set
 * holds its mutex, and RemoveTemporaryFilesForStop takes that mutex for good, so no later call can
 * add or publish a file. TempFileName makes a differently shaped name in the temp folder and
 * registers it, but holds no lock on the file.
 */
#include "rtl/TempFiles.h"

#include "rtl/Exception.h"
#include "rtl/FileDescriptor.h"
#include "rtl/Files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevan {

namespace {

// The registered paths, created and not yet published or deleted; lock guards paths and also
// serialises creating, publishing and deleting.
struct TRegistry {
    std::mutex lock;
    std::set<std::string> paths;
};

TRegistry& Registry() {
    // The static pointer is initialised once even when several threads call first, and the object
    // is never destroyed.
    static TRegistry* registry = new TRegistry;  // outlives every static destructor
    return *registry;
}

std::string TempFolder() {
    const char* env = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; the result ends in a delimiter so a name can be
    // appended directly.
    return IncludeTrailingPathDelimiter(env != nullptr && *env != '\0' ? env : "/tmp");
}

std::string RandomTempName(const std::string& folder) {
    // Seeded once per thread, so threads draw from separate generators and need no lock for it.
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, 8);
    std::uniform_int_distribution<int> letter(0, 'Y' - 'A');
    std::string name = folder + "TMP" + static_cast<char>('0' + digit(random));
    for (int i = 0; i < 4; ++i) name += static_cast<char>('A' + letter(random));
    return name + ".TMP";
}

// Bounds the retries when names collide or a fresh file is lost to another process's cleanup;
// after that the call fails with EEXIST.
constexpr int kMaxCreateAttempts = 100;
constexpr size_t kRandomPartLength = 6;  // the "XXXXXX" of a pattern

// Six letters and digits, for the "XXXXXX" of a pattern.
std::string RandomNamePart() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    // The bound leaves out the terminating NUL: the array holds 63 bytes, so indexes 0 to 61 pick
    // among the 62 letters and digits.
    std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
    std::string part(kRandomPartLength, '\0');
    for (char& c : part) c = kChars[pick(random)];
    return part;
}

// Whether name is namePrefix followed by the six letters or digits of RandomNamePart.
bool IsNameFromPattern(const std::string& name, const std::string& namePrefix) {
    // The length check comes first, so the compare and the suffix range stay in bounds; with
    // prefix "job." the name "job.a1B2c3" matches, while "job.a1B2c" and "job.a1B2c_" do not.
    if (name.size() != namePrefix.size() + kRandomPartLength || name.compare(0, namePrefix.size(), namePrefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(namePrefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

int CreateTemporaryFile(std::string& path, mode_t mode) {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    if (!path.ends_with("XXXXXX")) {
        errno = EINVAL;
        return -1;
    }
    // ends_with above guarantees at least six characters, so the substr is in range; each attempt
    // appends a fresh random part to this prefix.
    const std::string prefix = path.substr(0, path.size() - kRandomPartLength);
    for (int attempt = 0; attempt < kMaxCreateAttempts; ++attempt) {
        path = prefix + RandomNamePart();
        // open, not mkostemp: a new file gets mode less the umask, like any other.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // EEXIST only means the name is taken, so another is tried; any other error, such as a
        // missing folder, ends the call with open's errno.
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        // Between open and flock another process may take the new file for
        // an abandoned one and unlink it: then the name is given up for another.
        struct stat st {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            // The registry mutex has been held since entry, so a concurrent
            // RemoveTemporaryFilesForStop either ran before this file existed or will see its
            // path.
            registry.paths.insert(path);
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

void RemoveAbandonedTemporaryFiles(const std::string& pattern) {
    // The last six characters are dropped as the random part; an empty folder means the current
    // directory is scanned.
    const std::string prefix = pattern.substr(0, pattern.size() - kRandomPartLength);
    const std::string folder = ExtractFilePath(prefix);
    const std::string namePrefix = ExtractFileName(prefix);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir) return;
    // cppcheck-suppress readdirCalled ; this stream is read by one thread only, which is all readdir needs; glibc deprecates readdir_r
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!IsNameFromPattern(name, namePrefix)) continue;
        const std::string path = folder + name;
        // Matching by name alone is not enough: O_NOFOLLOW refuses symlinks, O_NONBLOCK keeps open
        // from waiting on a FIFO, and S_ISREG skips anything but regular files.
        TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Winning the non-blocking exclusive lock means no descriptor from CreateTemporaryFile
        // still holds it; a live writer's file fails here and is left alone.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    }
}

bool PublishTemporaryFile(const std::string& path, const std::string& target) {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    // On failure the path stays registered, so a later DeleteTemporaryFile or a stop still removes
    // it.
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
    // Only the names are removed; descriptors still open stay usable until the process ends.
    for (const std::string& path : registry.paths) ::unlink(path.c_str());
    registry.paths.clear();
}

std::string TempFileName() {
    // The folder is worked out before the mutex is taken.
    std::string folder = TempFolder();
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    int error = 0;
    // Only EEXIST is retried; any other error stops the loop, and its errno text goes into the
    // exception.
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
