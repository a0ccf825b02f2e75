#include "app/RunLog.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace brevan {

TEST(RunLog, EntryLayout) {
    struct Case { std::string message, entry; };
    const std::string p = "(42) 2026-01-05 14:03:09 - ";
    const std::string indent(p.size(), ' ');
    const Case cases[] = {
        {"abc", p + "abc\r "},
        {"", p},
        {"one\r\ntwo", p + "one\r\n" + indent + "two\r "},
        {"one\ntwo\rthree", p + "one\r\n" + indent + "two\r\n" + indent + "three\r "},
        {"   one\r\ntwo", p + "   one\r\n" + indent + "   two\r "},
        {"ends\r\n", p + "ends\r "},
        {"   ", p + "   \r "},
        {"a\r\n\r\nb", p + "a\r\n" + indent + "\r\n" + indent + "b\r "},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatLogEntry(42, "2026-01-05 14:03:09", c.message), c.entry) << c.message;
}

TEST(RunLog, IndentCountsCharactersNotBytes) {
    std::string entry = FormatLogEntry(7, "05-jan-2026 às 14:03", "a\nb");
    std::string prefix = "(7) 05-jan-2026 às 14:03 - ";
    EXPECT_EQ(entry, prefix + "a\r\n" + std::string(prefix.size() - 1, ' ') + "b\r ");
}

TEST(RunLog, RetriesUntilTheFileCanBeOpened) {
    test::TempDir dir;
    std::string file = dir.File("log.txt");
    std::filesystem::create_directory(file);  // not writable as a file
    int pauses = 0;
    auto pause = [&](int ms) {
        EXPECT_EQ(ms, 1000);
        if (++pauses == 3) std::filesystem::remove(file);
    };
    EXPECT_TRUE(AppendLogEntry(file, "first\r ", 11, pause));
    EXPECT_EQ(pauses, 3);
    EXPECT_TRUE(AppendLogEntry(file, "second\r ", 11, pause));
    EXPECT_EQ(test::TempDir::Read(file), "first\r second\r ");
}

TEST(RunLog, GivesUpSilentlyAfterTheLastAttempt) {
    test::TempDir dir;
    std::string file = dir.File("missing-folder/log.txt");
    int pauses = 0;
    EXPECT_FALSE(AppendLogEntry(file, "lost", 11, [&](int) { ++pauses; }));
    EXPECT_EQ(pauses, 10);
}

TEST(RunLog, LogTypeGates) {
    struct Case { int type; const char* caption; bool file, table; };
    const Case cases[] = {{0, "Sem Log", false, false},
                          {1, "Log - Ficheiro", true, false},
                          {2, "Log DB", false, true},
                          {3, "Log Ficheiro & DB", true, true}};
    for (const Case& c : cases) {
        EXPECT_STREQ(LogTypeCaption(c.type), c.caption);
        EXPECT_EQ(LogTypeWritesFile(c.type), c.file);
        EXPECT_EQ(LogTypeWritesTable(c.type), c.table);
    }
}

}  // namespace brevan
