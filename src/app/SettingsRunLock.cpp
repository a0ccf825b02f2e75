#include "app/SettingsRunLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

#include "app/Settings.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

int LockRetryingInterrupts(int fd, int operation) {
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

TSettingsRunLock::TSettingsRunLock(const std::string& settingsFile,
                                   const std::function<void(const std::string& lockPath)>& onWait) {
    const std::string lockPath = (IsBlank(settingsFile) ? GetSettingsFileName() : settingsFile) + ".run";
    FFile = TFileDescriptor(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!FFile.IsOpen())
        throw EFileError("Cannot open \"" + lockPath + "\": " + std::strerror(errno));
    if (LockRetryingInterrupts(FFile.Get(), LOCK_EX | LOCK_NB) == 0)
        return;
    if (errno != EWOULDBLOCK)
        throw EFileError("Cannot lock \"" + lockPath + "\": " + std::strerror(errno));
    if (onWait)
        onWait(lockPath);
    if (LockRetryingInterrupts(FFile.Get(), LOCK_EX) != 0)
        throw EFileError("Cannot lock \"" + lockPath + "\": " + std::strerror(errno));
}

}  // namespace brevan
