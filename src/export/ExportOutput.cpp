#include "export/ExportOutput.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/TempFiles.h"

namespace brevan {

namespace {

constexpr size_t kSpoolBuffer = 64 * 1024;

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError(SystemErrorText("Cannot write file", path));
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

std::string NormalPath(const std::string& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace

void TExportOutput::Write(std::string_view bytes) {
    if (FPath.empty())
        return;
    if (!FFile)
        FFile = std::make_unique<TAtomicOutputFile>(FPath);
    FFile->Write(bytes);
}

void TExportOutput::Commit() {
    if (!FFile)
        FFile = std::make_unique<TAtomicOutputFile>(FPath);
    FFile->Commit();
    FFile.reset();
}

TSpoolFile::TSpoolFile(const std::string& folder) {
    FPath = IncludeTrailingPathDelimiter(folder.empty() ? "." : folder) + ".spool.XXXXXX";
    RemoveAbandonedTemporaryFiles(FPath);
    FFile = TFileDescriptor(CreateTemporaryFile(FPath));
    if (!FFile.IsOpen())
        throw EFileError(SystemErrorText("Cannot create file", FPath));
}

TSpoolFile::~TSpoolFile() {
    FFile.Reset();
    DeleteTemporaryFile(FPath);
}

void TSpoolFile::Write(std::string_view bytes) {
    FBuffer.append(bytes);
    if (FBuffer.size() >= kSpoolBuffer)
        Flush();
}

void TSpoolFile::Flush() {
    WriteAll(FFile.Get(), FBuffer, FPath);
    FBuffer.clear();
}

void TSpoolFile::MoveTo(TByteSink& sink) {
    Flush();
    if (::lseek(FFile.Get(), 0, SEEK_SET) < 0)
        throw EFileError(SystemErrorText("Cannot read file", FPath));
    std::string chunk(kSpoolBuffer, '\0');
    for (;;) {
        const ssize_t n = ::read(FFile.Get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EFileError(SystemErrorText("Cannot read file", FPath));
        if (n == 0)
            break;
        sink.Write(std::string_view(chunk.data(), static_cast<size_t>(n)));
    }
    if (::ftruncate(FFile.Get(), 0) != 0 || ::lseek(FFile.Get(), 0, SEEK_SET) < 0)
        throw EFileError(SystemErrorText("Cannot write file", FPath));
}

void TPublishedFiles::CheckNew(const std::string& path) const {
    const std::string normal = NormalPath(path);
    if (std::any_of(FPaths.begin(), FPaths.end(), [&](const std::string& p) { return NormalPath(p) == normal; }))
        throw EFileError("File \"" + path + "\" was already written in this script run.");
}

}  // namespace brevan
