#include "rtl/Files.h"

#include "rtl/Exception.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace brevan {

namespace {

std::string SystemErrorText(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + std::strerror(errno);
}

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { if (fd_ >= 0) ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() { int fd = fd_; fd_ = -1; return fd; }
private:
    int fd_;
};

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EFileError(SystemErrorText("Cannot write file", path));
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw EFileError(SystemErrorText("Cannot open file", path));
    std::string data;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EFileError(SystemErrorText("Cannot read file", path));
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

void WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t mode) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
    std::string temp = path + ".XXXXXX";
    FileDescriptor fd(::mkstemp(temp.data()));
    if (fd.get() < 0) throw EFileError(SystemErrorText("Cannot create file", path));
    try {
        WriteAll(fd.get(), bytes, path);
        if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) {
            throw EFileError(SystemErrorText("Cannot write file", path));
        }
        if (::close(fd.release()) != 0) throw EFileError(SystemErrorText("Cannot write file", path));
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            throw EFileError(SystemErrorText("Cannot replace file", path));
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(ExcludeTrailingPathDelimiter(path), error);
    return DirectoryExists(path);
}

std::string GetCurrentDir() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

std::string ExtractFilePath(std::string_view path) {
    size_t slash = path.find_last_of(PathDelim);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
    size_t slash = path.find_last_of(PathDelim);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
    std::string name = ExtractFileName(path);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    size_t nameStart = ExtractFilePath(path).size();
    size_t dot = path.find_last_of('.');
    std::string_view stem = (dot == std::string_view::npos || dot < nameStart) ? path : path.substr(0, dot);
    return std::string(stem) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != PathDelim) out += PathDelim;
    return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    while (out.size() > 1 && out.back() == PathDelim) out.pop_back();
    return out;
}

std::string NormalizePathDelimiters(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = PathDelim;
    }
    return out;
}

}  // namespace brevan
