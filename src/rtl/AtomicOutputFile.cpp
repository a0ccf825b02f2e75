#include "rtl/AtomicOutputFile.h"

#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/TempFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevan {

namespace {

constexpr int kMaxLinks = 40;

std::string ReadLink(const std::string& link, size_t size) {
    std::string text(size + 1, '\0');
    ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
    if (n < 0) throw EFileError(SystemErrorText("Cannot read link", link));
    text.resize(static_cast<size_t>(n));
    return text;
}

// The file that path names once its symbolic links are followed; a link to a
// file that does not exist yet names that file.
std::string FollowLinks(const std::string& path) {
    std::string current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string link = ReadLink(current, static_cast<size_t>(st.st_size));
        current = !link.empty() && link[0] == PathDelim ? link : ExtractFilePath(current) + link;
    }
    errno = ELOOP;
    throw EFileError(SystemErrorText("Cannot write file", path));
}

// Makes a rename inside folder durable; a folder that cannot be opened is left as it is.
void SyncFolder(const std::string& file) {
    std::string folder = ExtractFilePath(file);
    TFileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen()) ::fsync(fd.Get());
}

}  // namespace

TAtomicOutputFile::TAtomicOutputFile(const std::string& path, mode_t newFileMode)
    : path_(path), target_(FollowLinks(path)) {
    mode_t mode = InspectTarget(newFileMode);
    temp_ = target_ + ".tmp.XXXXXX";
    RemoveAbandonedTemporaryFiles(temp_);
    TFileDescriptor fd(CreateTemporaryFile(temp_));
    if (!fd.IsOpen()) throw EFileError(SystemErrorText("Cannot create file", path_));
    file_ = TBufferedFile(std::move(fd), path_);
    try {
        PrepareOwnership();
        if (::fchmod(Descriptor(), mode) != 0) throw EFileError(SystemErrorText("Cannot write file", path_));
    } catch (...) {
        file_.File().Reset();
        DeleteTemporaryFile(temp_);
        throw;
    }
}

// Refuses a target that is not a regular file or that the user may not write;
// returns the mode the new content gets (the old file's, else newFileMode).
mode_t TAtomicOutputFile::InspectTarget(mode_t newFileMode) {
    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0) {
        if (errno == ENOENT) return newFileMode;
        throw EFileError(SystemErrorText("Cannot write file", path_));
    }
    if (!S_ISREG(st.st_mode)) throw EFileError("Cannot write file \"" + path_ + "\": not a regular file");
    if (::access(target_.c_str(), W_OK) != 0) throw EFileError(SystemErrorText("Cannot write file", path_));
    exists_ = true;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    return st.st_mode & 07777;
}

TAtomicOutputFile::~TAtomicOutputFile() {
    if (temp_.empty()) return;
    file_.File().Reset();
    DeleteTemporaryFile(temp_);
}

// The new file takes the old one's owner and group; when the process may not
// give it those, it stays the process's and the notice says so.
void TAtomicOutputFile::PrepareOwnership() {
    if (!exists_ || (uid_ == ::geteuid() && gid_ == ::getegid())) return;
    if (::fchown(Descriptor(), uid_, gid_) == 0) return;
    ownerNotice_ = "The file \"" + path_ + "\" belonged to user " + std::to_string(uid_) + " and group " +
                   std::to_string(gid_) + "; this run may not give a file away, so the new one belongs to user " +
                   std::to_string(::geteuid()) + " and group " + std::to_string(::getegid());
}

void TAtomicOutputFile::Write(std::string_view bytes) { file_.Write(bytes); }

void TAtomicOutputFile::Commit() {
    if (temp_.empty()) return;
    file_.Flush();
    if (::fsync(Descriptor()) != 0) throw EFileError(SystemErrorText("Cannot write file", path_));
    if (::close(file_.File().Release()) != 0) throw EFileError(SystemErrorText("Cannot write file", path_));
    if (!PublishTemporaryFile(temp_, target_)) throw EFileError(SystemErrorText("Cannot replace file", path_));
    SyncFolder(target_);
    temp_.clear();
}

}  // namespace brevan
