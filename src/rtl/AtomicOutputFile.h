// A file replaced whole, written as a stream: the bytes go to a temporary
// file in the target's folder, and Commit flushes it to disk and renames it
// over the target, so a crash, a stop or a full disk never leaves a
// half-written file under the target's name. Without Commit (an error, an
// exception, a stop) the temporary file is removed and the target is
// untouched.
//
// What the user had is kept: a symbolic link stays a link and the file it
// points to is replaced; an existing file keeps its mode and, where the
// process may set it, its owner and group (otherwise the new content is
// copied into the existing file at Commit). A file the user may not write, or
// one that is not a regular file, is refused before anything is written.
#pragma once

#include "rtl/BufferedFile.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace brevan {

class TAtomicOutputFile {
public:
    // newFileMode: the mode of a file that does not exist yet.
    explicit TAtomicOutputFile(const std::string& path, mode_t newFileMode = 0644);
    ~TAtomicOutputFile();
    TAtomicOutputFile(const TAtomicOutputFile&) = delete;
    TAtomicOutputFile& operator=(const TAtomicOutputFile&) = delete;

    void Write(std::string_view bytes);
    // Publishes the content under the target's name. Raises EFileError when
    // that fails; the target is then untouched.
    void Commit();

    // The name given, and the file actually replaced (the end of its links).
    const std::string& Path() const { return path_; }
    const std::string& TargetPath() const { return target_; }

private:
    mode_t InspectTarget(mode_t newFileMode);
    void PrepareOwnership();
    void CopyIntoTarget();
    int Descriptor() { return file_.File().Get(); }

    std::string path_;
    std::string target_;
    std::string temp_;
    TBufferedFile file_;  // the temporary file; errors name path_
    bool exists_ = false;
    bool copyAtCommit_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

}  // namespace brevan
