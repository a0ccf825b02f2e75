/*
 * Whole-file reads and writes, existence tests and path-string helpers over POSIX calls and
 * std::filesystem. Read and write failures raise EFileError with text from SystemErrorText, which
 * reads errno and so must run right after the failing call. WriteFileAtomic writes the bytes
 * through TAtomicOutputFile, commits them and returns its owner notice. The path helpers split at
 * the last PathDelim and work on the string alone.
 */
#include "rtl/Files.h"

#include "rtl/AtomicOutputFile.h"
#include "rtl/Exception.h"
#include "rtl/FileDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace brevan {

std::string SystemErrorText(const std::string& what, const std::string& path) {
    const char* reason = std::strerror(errno);
    return what + " \"" + path + "\": " + reason;
}

void WriteAllBytes(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A write interrupted before writing anything is retried; a short write drops only the
            // written prefix, so the loop ends once every byte is out.
            if (errno == EINTR) continue;
            throw EFileError(SystemErrorText("Cannot write file", path));
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

std::string ReadFileBytes(const std::string& path) {
    // TFileDescriptor closes the file on every exit, including the throws below.
    TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen()) throw EFileError(SystemErrorText("Cannot open file", path));
    std::string data;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EFileError(SystemErrorText("Cannot read file", path));
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    return data;
}

std::string WriteFileAtomic(const std::string& path, std::string_view bytes, mode_t mode) {
    TAtomicOutputFile out(path, mode);
    out.Write(bytes);
    out.Commit();
    return out.OwnerNotice();
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // Anything stat cannot reach counts as absent; anything that is not a directory counts as a
    // file.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    std::error_code error;
    // Failures are swallowed in error; only the following DirectoryExists decides, so a folder
    // that already exists gives true.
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

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    size_t nameStart = ExtractFilePath(path).size();
    size_t dot = path.find_last_of('.');
    // A dot in the folder part is no extension: "a.d/c" with ".txt" has nameStart 4 and dot 1,
    // giving "a.d/c.txt".
    std::string_view stem = (dot == std::string_view::npos || dot < nameStart) ? path : path.substr(0, dot);
    return std::string(stem) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != PathDelim) out += PathDelim;
    return out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    // The size > 1 test keeps a lone "/" as the root, while "a//" becomes "a".
    std::string out(path);
    while (out.size() > 1 && out.back() == PathDelim) out.pop_back();
    return out;
}

}  // namespace brevan
