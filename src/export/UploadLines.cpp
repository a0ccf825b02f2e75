/*
 * Two line sources for uploads. TFileLines reads a text file line by line and accepts LF, CR or CR
 * LF ends. TLineSpool keeps lines in a temporary file, each stored as an 8-byte length and its
 * bytes. Count rewinds a source, so Next starts again from the first line. A spool that is added
 * to after reading appends at its end.
 */
#include "export/UploadLines.h"

#include <unistd.h>

#include "rtl/Exception.h"
#include "rtl/Files.h"

namespace brevan {

TFileLines::TFileLines(std::string path) : FPath(std::move(path)) {
    Rewind();
}

void TFileLines::Rewind() {
    // Reopening the file replaces the previous handle and starts again at the first byte.
    FFile.reset(std::fopen(FPath.c_str(), "rb"));
    if (!FFile)
        throw EFileError(SystemErrorText("Cannot open file", FPath));
}

// Counts by reading every line, then rewinds, so the caller's Next begins at the first line.
std::int64_t TFileLines::Count() {
    Rewind();
    std::int64_t count = 0;
    std::string line;
    while (Next(line))
        ++count;
    Rewind();
    return count;
}

// An empty file gives no lines. A last line without an end is still returned, and "a\r\nb" gives
// "a" and "b".
bool TFileLines::Next(std::string& line) {
    line.clear();
    int c = std::getc(FFile.get());
    if (c == EOF)
        return false;
    while (c != EOF && c != '\n' && c != '\r') {
        line.push_back(static_cast<char>(c));
        c = std::getc(FFile.get());
    }
    if (c == '\r') {
        const int after = std::getc(FFile.get());
        if (after != '\n' && after != EOF)
            std::ungetc(after, FFile.get());
    }
    if (std::ferror(FFile.get()))
        throw EFileError(SystemErrorText("Cannot read file", FPath));
    return true;
}

TLineSpool::TLineSpool() : FFile(std::tmpfile()) {
    if (!FFile)
        throw EFileError(SystemErrorText("Cannot create file", "a temporary spool file"));
}

void TLineSpool::Add(std::string_view line) {
    if (FReading) {
        std::fseek(FFile.get(), 0, SEEK_END);
        FReading = false;
    }
    // The length prefix lets a line hold any bytes, line breaks included.
    const std::uint64_t size = line.size();
    if (std::fwrite(&size, sizeof size, 1, FFile.get()) != 1 ||
        std::fwrite(line.data(), 1, line.size(), FFile.get()) != line.size())
        throw EFileError(SystemErrorText("Cannot write file", "a temporary spool file"));
    ++FCount;
}

void TLineSpool::Clear() {
    // Buffered records are flushed first, so that none reach the file after the truncation.
    std::fflush(FFile.get());
    if (::ftruncate(fileno(FFile.get()), 0) != 0)
        throw EFileError(SystemErrorText("Cannot write file", "a temporary spool file"));
    std::rewind(FFile.get());
    FCount = 0;
    FReading = false;
}

std::int64_t TLineSpool::Count() {
    // Flushing makes every added record readable. Next must come after Count, which rewinds and
    // marks the spool as being read.
    if (std::fflush(FFile.get()) != 0)
        throw EFileError(SystemErrorText("Cannot write file", "a temporary spool file"));
    std::rewind(FFile.get());
    FReading = true;
    return FCount;
}

bool TLineSpool::Next(std::string& line) {
    std::uint64_t size = 0;
    if (std::fread(&size, sizeof size, 1, FFile.get()) != 1)
        return false;
    line.resize(size);
    if (size && std::fread(line.data(), 1, size, FFile.get()) != size)
        throw EFileError(SystemErrorText("Cannot read file", "a temporary spool file"));
    return true;
}

}  // namespace brevan
