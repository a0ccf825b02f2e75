/*
 * Reads and writes files for script string lists, gated by the run's AllowFiles and
 * AllowFileWrites limits. Reading opens without blocking and accepts only regular files. It
 * reserves budget for the file's size while the read lasts. Writing refuses an existing path that
 * is not a regular file and hands the bytes to WriteFileAtomic.
 */
#include "pascal/ScriptFiles.h"

#include "rtl/Exception.h"
#include "rtl/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevan::pascal {

namespace {

void CheckAllowed(const Ctx& c) {
    if (!c.Limits.AllowFiles) throw ERuntimeError(ErrorCode::erException, "File access is not allowed");
}

[[noreturn]] void Fail(const std::string& what, const std::string& path, const std::string& why) {
    throw EFileError(what + " \"" + path + "\": " + why);
}

[[noreturn]] void FailErrno(const std::string& what, const std::string& path) { Fail(what, path, std::strerror(errno)); }

// Closes the owned descriptor on every exit, including the throws from Fail.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string ReadScriptFile(Ctx& c, const std::string& path) {
    CheckAllowed(c);
    // not blocking: opening a FIFO must not wait for a writer
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) FailErrno("Cannot open file", path);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) FailErrno("Cannot open file", path);
    if (!S_ISREG(st.st_mode)) Fail("Cannot open file", path, "not a regular file");
    auto size = static_cast<size_t>(st.st_size);
    // One unit more than the whole units the size fills, so even an empty file reserves one unit.
    size_t units = size / MemoryBudget::kUnit + 1;
    if (c.Budget && !c.Budget->Reserve(units)) Ctx::OutOfMemory();
    // The reservation covers only the read: it is released when the function leaves, by return or
    // by throw.
    struct Refund {
        Ctx& c;
        size_t units;
        ~Refund() {
            if (c.Budget) c.Budget->Release(units);
        }
    } refund{c, units};
    // a file that grows while it is read is read up to the size it had
    std::string data(size, '\0');
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd.Get(), data.data() + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            FailErrno("Cannot read file", path);
        }
        // If the file shrank, reading ends at end of file, and the resize below trims the unread
        // tail.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    return data;
}

void WriteScriptFile(const Ctx& c, const std::string& path, const std::string& bytes) {
    CheckAllowed(c);
    if (!c.Limits.AllowFileWrites)
        throw ERuntimeError(ErrorCode::erException, "Writing files is not allowed in this run: SaveToFile \"" + path +
                                                        "\" was refused");
    struct stat st {};
    // A path that does not exist passes, since stat fails. Only an existing path that is not a
    // regular file is refused.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) Fail("Cannot write file", path, "not a regular file");
    WriteFileAtomic(path, bytes);
}

}  // namespace brevan::pascal
