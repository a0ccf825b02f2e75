// A file replaced whole, written as a stream: the bytes go to a temporary
// file in the target's folder, and Commit flushes it to disk and renames it
// over the target, so a crash, a stop or a full disk never leaves a
// half-written file under the target's name. Without Commit (an error, an
// exception, a stop) the temporary file is removed and the target is
// untouched.
//
// What the user had is kept: an existing file keeps its mode and, where the
// process may set it, its owner and group. Where it may not, the new file is
// still renamed over the old one (never written into it in place, which a
// crash would leave short) and OwnerNotice says whose it was. A new file gets
// the mode asked for less the process's umask, as any new file does. A file
// the user may not write, or one that is not a regular file, is refused
// before anything is written.
//
// A target that is a symbolic link is followed (the link stays and the file
// it points to is replaced: the settings file, a script turned into its
// encrypted form) or refused (the outputs of a run, so that a link put into
// the output folder never has a file elsewhere overwritten). Links in the
// folders of the path are followed either way.
#pragma once

#include "rtl/BufferedFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace brevan {

// What a target that is a symbolic link means.
enum class TLinkTarget { Follow, Refuse };

class TAtomicOutputFile {
public:
    // newFileMode: the mode of a file that does not exist yet (less the umask).
    explicit TAtomicOutputFile(const std::string& path, mode_t newFileMode = 0644,
                               TLinkTarget links = TLinkTarget::Follow);
    ~TAtomicOutputFile();
    TAtomicOutputFile(const TAtomicOutputFile&) = delete;
    TAtomicOutputFile& operator=(const TAtomicOutputFile&) = delete;

    void Write(std::string_view bytes);
    // Publishes the content under the target's name. Raises EFileError when
    // that fails; the target is then untouched.
    void Commit();

    // After Commit: "" when the file kept its owner and group, else a
    // sentence for the log naming the file and the owner it had.
    const std::string& OwnerNotice() const { return ownerNotice_; }

    // The name given, and the file actually replaced (the end of its links
    // when they are followed).
    const std::string& Path() const { return path_; }
    const std::string& TargetPath() const { return target_; }

private:
    // The old file's mode; nothing when there is no old file.
    std::optional<mode_t> InspectTarget();
    void PrepareOwnership();
    int Descriptor() { return file_.File().Get(); }

    std::string path_;
    std::string target_;
    std::string temp_;
    TBufferedFile file_;  // the temporary file; errors name path_
    bool exists_ = false;
    std::string ownerNotice_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

}  // namespace brevan
