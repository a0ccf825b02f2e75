#include "rtl/AtomicOutputFile.h"

#include "ErrorMessage.h"
#include "TempDir.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevan {

using test::TempDir;
namespace fs = std::filesystem;

namespace {

// The names in the folder, sorted.
std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

}  // namespace

TEST(AtomicOutputFile, StreamsIntoATemporaryFileAndPublishesOnCommit) {
    TempDir dir;
    std::string path = dir.Write("out.txt", "old");
    std::string expected;
    {
        TAtomicOutputFile out(path);
        for (int i = 0; i < 10000; ++i) {
            std::string row = "row " + std::to_string(i) + "\n";
            out.Write(row);
            expected += row;
        }
        out.Write(std::string(200000, 'z'));  // more than the buffer at once
        expected += std::string(200000, 'z');
        EXPECT_EQ(TempDir::Read(path), "old");
        EXPECT_EQ(Names(dir).size(), 2u);
        out.Commit();
    }
    EXPECT_EQ(TempDir::Read(path), expected);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
}

TEST(AtomicOutputFile, WithoutCommitTheTargetIsUntouchedAndNothingIsLeft) {
    TempDir dir;
    std::string path = dir.Write("out.txt", "old");
    try {
        TAtomicOutputFile out(path);
        out.Write("half of it");
        throw Exception("writer failed");
    } catch (const Exception&) {
    }
    { TAtomicOutputFile neverWritten(dir.File("new.txt")); }
    EXPECT_EQ(TempDir::Read(path), "old");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"out.txt"});
}

TEST(AtomicOutputFile, ALinkStaysALinkAndItsTargetGetsTheContent) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    std::string target = dir.Write("real/settings.ini", "old");
    fs::create_symlink("real/settings.ini", dir.File("link.ini"));
    fs::create_symlink("link.ini", dir.File("chain.ini"));
    WriteFileAtomic(dir.File("chain.ini"), "new");
    EXPECT_TRUE(fs::is_symlink(dir.File("chain.ini")));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.ini")));
    EXPECT_EQ(TempDir::Read(target), "new");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"chain.ini", "link.ini", "real"}));

    fs::create_symlink("real/later.ini", dir.File("dangling.ini"));  // a link to a file still to be made
    WriteFileAtomic(dir.File("dangling.ini"), "made");
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling.ini")));
    EXPECT_EQ(TempDir::Read(dir.File("real/later.ini")), "made");
}

// The outputs of a run refuse a target that is itself a link (a link put in
// the output folder must not have a file elsewhere overwritten); links among
// the folders of the path are still followed.
TEST(AtomicOutputFile, ALinkIsRefusedWhenAskedAndFoldersOfThePathMayBeLinks) {
    TempDir dir;
    std::string elsewhere = dir.Write("important.conf", "keep");
    fs::create_directory(dir.File("real"));
    fs::create_symlink(elsewhere, dir.File("real/out.csv"));
    EXPECT_EQ(test::MessageOf([&] { TAtomicOutputFile out(dir.File("real/out.csv"), 0644, TLinkTarget::Refuse); }),
              "Cannot write file \"" + dir.File("real/out.csv") + "\": it is a symbolic link (to \"" + elsewhere +
                  "\"); an output file may not be a link");
    EXPECT_EQ(TempDir::Read(elsewhere), "keep");
    EXPECT_TRUE(fs::is_symlink(dir.File("real/out.csv")));

    fs::create_directory_symlink("real", dir.File("linked"));
    TAtomicOutputFile out(dir.File("linked/new.csv"), 0644, TLinkTarget::Refuse);
    out.Write("rows");
    out.Commit();
    EXPECT_EQ(TempDir::Read(dir.File("real/new.csv")), "rows");
}

// A new file gets its mode less the umask, as any new file; an existing one
// keeps its own whatever the umask.
TEST(AtomicOutputFile, ANewFileFollowsTheUmask) {
    TempDir dir;
    std::string kept = dir.Write("kept.csv", "old");
    ASSERT_EQ(::chmod(kept.c_str(), 0664), 0);
    const mode_t saved = ::umask(077);
    WriteFileAtomic(dir.File("private.csv"), "x", 0644);
    WriteFileAtomic(kept, "new", 0644);
    ::umask(022);
    WriteFileAtomic(dir.File("shared.csv"), "x", 0644);
    ::umask(saved);
    EXPECT_EQ(StatOf(dir.File("private.csv")).st_mode & 07777, 0600u);
    EXPECT_EQ(StatOf(dir.File("shared.csv")).st_mode & 07777, 0644u);
    EXPECT_EQ(StatOf(kept).st_mode & 07777, 0664u);
}

TEST(AtomicOutputFile, ModeAndOwnerAreKept) {
    TempDir dir;
    std::string path = dir.Write("out.txt", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    struct stat before = StatOf(path);
    WriteFileAtomic(path, "new", 0600);
    struct stat after = StatOf(path);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(TempDir::Read(path), "new");

    WriteFileAtomic(dir.File("fresh.ini"), "x", 0600);
    EXPECT_EQ(StatOf(dir.File("fresh.ini")).st_mode & 07777, 0600u);
}

// A file the run may write but not give to its owner is still replaced by
// rename, never rewritten in place (a crash would leave it short); the notice
// names the owner it had.
TEST(AtomicOutputFile, AnOwnerThatCannotBeKeptIsNamedNotWrittenInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    std::string path = dir.Write("shared.txt", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const ino_t oldInode = StatOf(path).st_ino;
    pid_t pid = ::fork();
    if (pid == 0) {
        bool asNobody = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        TAtomicOutputFile out(path);
        out.Write("new");
        out.Commit();
        const std::string expected = "The file \"" + path +
                                     "\" belonged to user 0 and group 0; this run may not give a file away, so the "
                                     "new one belongs to user 65534 and group 65534";
        ::_exit(asNobody && out.OwnerNotice() == expected ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(TempDir::Read(path), "new");
    EXPECT_NE(StatOf(path).st_ino, oldInode);
    EXPECT_EQ(StatOf(path).st_uid, 65534u);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0666u);
}

TEST(AtomicOutputFile, WhatCannotBeReplacedIsRefusedBeforeWriting) {
    TempDir dir;
    fs::create_directory(dir.File("folder"));
    EXPECT_EQ(test::MessageOf([&] { TAtomicOutputFile out(dir.File("folder")); }),
              "Cannot write file \"" + dir.File("folder") + "\": not a regular file");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"folder"});

    // A file the user may not write, in a folder where a rename would replace it.
    std::string path = dir.Write("readonly.txt", "keep");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::string expected = "Cannot write file \"" + path + "\": Permission denied";
    if (::geteuid() != 0) {
        EXPECT_EQ(test::MessageOf([&] { WriteFileAtomic(path, "new"); }), expected);
    } else {
        // root may write any file: the attempt runs in a child as the user "nobody".
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            bool asNobody = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(asNobody && test::MessageOf([&] { WriteFileAtomic(path, "new"); }) == expected ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(TempDir::Read(path), "keep");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder", "readonly.txt"}));
}

}  // namespace brevan
