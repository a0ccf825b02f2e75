#include "export/ExportOutput.h"

#include <algorithm>
#include <filesystem>

#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/TempFiles.h"

namespace brevan {

namespace {

std::string NormalPath(const std::string& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

// An output that is a symbolic link is refused: a link in the output folder
// must not have a file elsewhere overwritten. A new output is made as any new
// file is, 0666 less the umask: the run's user decides who may read it.
std::unique_ptr<TAtomicOutputFile> OpenOutput(const std::string& path) {
    return std::make_unique<TAtomicOutputFile>(path, 0666, TLinkTarget::Refuse);
}

}  // namespace

void TExportOutput::Write(std::string_view bytes) {
    if (FPath.empty())
        return;
    if (!FFile)
        FFile = OpenOutput(FPath);
    FFile->Write(bytes);
}

void TExportOutput::Commit() {
    if (!FFile)
        FFile = OpenOutput(FPath);
    FFile->Commit();
    FFile.reset();
}

TSpoolFile::TSpoolFile(const std::string& folder)
    : FPath(IncludeTrailingPathDelimiter(folder.empty() ? "." : folder) + ".spool.XXXXXX") {
    RemoveAbandonedTemporaryFiles(FPath);
    TFileDescriptor file(CreateTemporaryFile(FPath));
    if (!file.IsOpen())
        throw EFileError(SystemErrorText("Cannot create file", FPath));
    FFile = TBufferedFile(std::move(file), FPath);
}

TSpoolFile::~TSpoolFile() {
    FFile.File().Reset();
    DeleteTemporaryFile(FPath);
}

void TSpoolFile::Write(std::string_view bytes) { FFile.Write(bytes); }

void TSpoolFile::MoveTo(TByteSink& sink) {
    FFile.ReadAll([&](std::string_view block) { sink.Write(block); });
    FFile.Truncate();
}

void TPublishedFiles::CheckNew(const std::string& path) const {
    if (FNormalPaths.count(NormalPath(path)))
        throw EFileError("File \"" + path + "\" was already written in this script run.");
}

void TPublishedFiles::Add(const std::string& path) {
    FPaths.push_back(path);
    FNormalPaths.insert(NormalPath(path));
}

}  // namespace brevan
