#include "rtl/TempFiles.h"

#include "TempDir.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sys/stat.h>

namespace brevan {
namespace {

class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const char* value) {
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
