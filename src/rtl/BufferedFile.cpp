/*
 * Collects writes in a string buffer and hands them to WriteAllBytes, which is given the path for
 * its error text. Bytes reach the descriptor in the order written, since the buffer is always
 * emptied before a large write goes out. ReadAll flushes before it seeks to the start, so it also
 * sees bytes still in memory. Truncate drops unflushed bytes and empties the file.
 */
#include "rtl/BufferedFile.h"

#include <cerrno>
#include <unistd.h>

#include "rtl/Exception.h"
#include "rtl/Files.h"

namespace brevan {

namespace {

constexpr size_t kBlockSize = 64 * 1024;

}  // namespace

void TBufferedFile::Write(std::string_view bytes) {
    // A write that still fits only appends, even one that fills the buffer to exactly 64 KiB. For
    // example, 60000 buffered bytes plus a 10000-byte write make 70000, more than 65536, so the
    // buffer is flushed first.
    if (FBuffer.size() + bytes.size() <= kBlockSize) {
        FBuffer.append(bytes);
        return;
    }
    Flush();
    // After the flush the buffer is empty. A piece of a whole block or more is written directly,
    // without being copied, and a smaller one starts the new buffer.
    if (bytes.size() >= kBlockSize)
        WriteAllBytes(FFile.Get(), bytes, FPath);
    else
        FBuffer.assign(bytes);
}

void TBufferedFile::Flush() {
    WriteAllBytes(FFile.Get(), FBuffer, FPath);
    FBuffer.clear();
}

void TBufferedFile::ReadAll(const std::function<void(std::string_view block)>& each) {
    Flush();
    if (::lseek(FFile.Get(), 0, SEEK_SET) != 0)
        throw EFileError(SystemErrorText("Cannot read file", FPath));
    std::string block(kBlockSize, '\0');
    for (;;) {
        const ssize_t n = ::read(FFile.Get(), block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EFileError(SystemErrorText("Cannot read file", FPath));
        if (n == 0)
            return;
        each(std::string_view(block.data(), static_cast<size_t>(n)));
    }
}

void TBufferedFile::Truncate() {
    FBuffer.clear();
    if (::ftruncate(FFile.Get(), 0) != 0 || ::lseek(FFile.Get(), 0, SEEK_SET) != 0)
        throw EFileError(SystemErrorText("Cannot write file", FPath));
}

}  // namespace brevan
