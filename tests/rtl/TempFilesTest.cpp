/*
 * Checks that TempFileName reserves each name by creating an empty file readable and writable only
 * by its owner. The file goes in the folder TMPDIR names, or in /tmp when TMPDIR is unset or
 * empty, and a missing folder throws EFileError. ScopedTmpDir sets TMPDIR for one block and then
 * restores the old value or its absence, so one case cannot leak into the next. The last test
 * closes one of two created files, then checks that RemoveAbandonedTemporaryFiles deletes only
 * pattern files that no descriptor holds.
 */
#include "rtl/TempFiles.h"

#include "TempDir.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace brevan {
namespace {

class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const char* value) {
        // Records whether TMPDIR was set at all, so an unset variable is unset again rather than
        // restored as an empty value.
        if (const char* old = std::getenv("TMPDIR")) old_ = old, hadOld_ = true;
        if (value) ::setenv("TMPDIR", value, 1); else ::unsetenv("TMPDIR");
    }
    ~ScopedTmpDir() {
        if (hadOld_) ::setenv("TMPDIR", old_.c_str(), 1); else ::unsetenv("TMPDIR");
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

TEST(TempFileNames, CreatedExclusivelyInTmpDir) {
    test::TempDir folder;
    ScopedTmpDir tmpdir(folder.Path().c_str());
    const std::regex form(folder.Path() + "/TMP[0-8][A-Y]{4}\\.TMP");
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string name = TempFileName();
        EXPECT_TRUE(std::regex_match(name, form)) << name;
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_size, 0);
        // Only the permission bits are compared; 0600 is read and write for the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);  // never the same name twice: each one was reserved
}

TEST(TempFileNames, FallBackToTmpAndFailClearly) {
    {
        ScopedTmpDir tmpdir(nullptr);
        std::string name = TempFileName();
        EXPECT_EQ(name.rfind("/tmp/TMP", 0), 0u) << name;
        DeleteTemporaryFile(name);
    }
    {
        // An empty TMPDIR falls back to /tmp just as an unset one does.
        ScopedTmpDir tmpdir("");
        std::string name = TempFileName();
        EXPECT_EQ(name.rfind("/tmp/TMP", 0), 0u) << name;
        DeleteTemporaryFile(name);
    }
    ScopedTmpDir tmpdir("/nonexistent-brevan-folder");
    EXPECT_THROW(TempFileName(), EFileError);
}

}  // namespace
}  // namespace brevan

namespace brevan {
namespace {

// A temporary file is abandoned once no descriptor holds it: a killed
// writer's file goes, a live writer's file and files of other names stay.
TEST(AbandonedTemporaryFiles, OnlyUnheldFilesOfThePatternAreRemoved) {
    test::TempDir dir;
    std::string live = dir.File("out.csv.tmp.XXXXXX");
    // The call fills in the X template with the created name, which is why live and abandoned name
    // different files below.
    int liveFd = CreateTemporaryFile(live);
    ASSERT_GE(liveFd, 0);
    std::string abandoned = dir.File("out.csv.tmp.XXXXXX");
    int abandonedFd = CreateTemporaryFile(abandoned);
    ASSERT_GE(abandonedFd, 0);
    ::close(abandonedFd);  // as a SIGKILL would
    // Near misses that must survive: the bare target, a seven-character suffix, a six-character
    // suffix containing a hyphen, and another base name.
    for (const char* other : {"out.csv", "out.csv.tmp.backup1", "out.csv.tmp.ab-cde", "other.csv.tmp.abcdef"})
        dir.Write(other, "keep");

    RemoveAbandonedTemporaryFiles(dir.File("out.csv.tmp.XXXXXX"));

    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    for (const char* other : {"out.csv", "out.csv.tmp.backup1", "out.csv.tmp.ab-cde", "other.csv.tmp.abcdef"})
        EXPECT_TRUE(std::filesystem::exists(dir.File(other))) << other;
    ::close(liveFd);
    DeleteTemporaryFile(live);
    DeleteTemporaryFile(abandoned);
}

}  // namespace
}  // namespace brevan
