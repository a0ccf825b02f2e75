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

// Raises when path is itself a symbolic link, naming it and where it points.
void RefuseLink(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    throw EFileError("Cannot write file \"" + path + "\": it is a symbolic link (to \"" +
                     ReadLink(path, static_cast<size_t>(st.st_size)) + "\"); an output file may not be a link");
}

// Makes a rename inside folder durable; a folder that cannot be opened is left as it is.
void SyncFolder(const std::string& file) {
    std::string folder = ExtractFilePath(file);
    TFileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.IsOpen()) ::fsync(fd.Get());
}

}  // namespace

TAtomicOutputFile::TAtomicOutputFile(const std::string& path, mode_t newFileMode, TLinkTarget links)
    : path_(path) {
    if (links == TLinkTarget::Refuse) RefuseLink(path);
    // A link put in its place after the check is replaced by the rename,
    // never written through: the rename goes to the name, not to a link's end.
    target_ = links == TLinkTarget::Follow ? FollowLinks(path) : path;
    const std::optional<mode_t> oldMode = InspectTarget();
    temp_ = target_ + ".tmp.XXXXXX";
    RemoveAbandonedTemporaryFiles(temp_);
    // A new file is created with its mode, so the umask applies; a
    // replacement starts private and takes the old file's mode below.
    TFileDescriptor fd(CreateTemporaryFile(temp_, oldMode ? 0600 : newFileMode));
    if (!fd.IsOpen()) throw EFileError(SystemErrorText("Cannot create file", path_));
    file_ = TBufferedFile(std::move(fd), path_);
    try {
        PrepareOwnership();
        if (oldMode && ::fchmod(Descriptor(), *oldMode) != 0)
            throw EFileError(SystemErrorText("Cannot write file", path_));
    } catch (...) {
        file_.File().Reset();
        DeleteTemporaryFile(temp_);
        throw;
    }
}

// Refuses a target that is not a regular file or that the user may not write;
// returns the old file's mode, or nothing when there is no old file.
std::optional<mode_t> TAtomicOutputFile::InspectTarget() {
    struct stat st {};
    if (::stat(target_.c_str(), &st) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw EFileError(SystemErrorText("Cannot write file", path_));
    }
    if (!S_ISREG(st.st_mode)) throw EFileError("Cannot write file \"" + path_ + "\": not a regular file");
    if (::access(target_.c_str(), W_OK) != 0) throw EFileError(SystemErrorText("Cannot write file", path_));
    exists_ = true;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    return static_cast<mode_t>(st.st_mode & 07777);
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
