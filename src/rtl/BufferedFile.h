// An open file written through a buffer: small writes collect in memory and
// reach the file 64 KiB at a time, a write of that size or more goes out at
// once. What was written can be read back from the start.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rtl/FileDescriptor.h"

namespace brevan {

class TBufferedFile {
public:
    TBufferedFile() = default;
    // path names the file in error messages.
    TBufferedFile(TFileDescriptor file, std::string path) : FFile(std::move(file)), FPath(std::move(path)) {}

    // Raise EFileError naming the path when the file refuses the bytes.
    void Write(std::string_view bytes);
    void Flush();
    // Flushes, then hands the whole content, from the start, to each in blocks.
    void ReadAll(const std::function<void(std::string_view block)>& each);
    // Empties the file; the next write goes to its start.
    void Truncate();

    // The descriptor, for what the owner does with the file itself (sync, mode, close).
    TFileDescriptor& File() { return FFile; }
    const std::string& Path() const { return FPath; }

private:
    TFileDescriptor FFile;
    std::string FPath;
    std::string FBuffer;
};

}  // namespace brevan
