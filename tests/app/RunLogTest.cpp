/*
 * Tests the run log's pieces. FormatLogEntry lays out one entry from a pid, a date text and a
 * message. AppendLogEntry adds an entry to a file whole, even with many writers, and reports
 * failures as a text. MaskSecretArgument and MaskSecrets hide secrets. LogTypeCaption and the gate
 * functions map LOGTYPE 0 to 3. Secret values added with AddSecretValue stay registered for the
 * rest of the process.
 */
#include "app/RunLog.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace brevan {

TEST(RunLog, EntryLayout) {
    struct Case { std::string message, entry; };
    const std::string p = "(42) 2026-01-05 14:03:09 - ";
    // Continuation lines are indented to the width of the prefix.
    const std::string indent(p.size(), ' ');
    // Every \r\n, \n or \r becomes "\r\n" plus the indent, and each line keeps its own leading
    // spaces. An entry ends with "\r " unless the message is empty. A trailing line break is
    // dropped, and empty inner lines keep their indent.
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
    // "à" takes two bytes in UTF-8 but is one character, so the indent is one space shorter than
    // the byte size of the prefix.
    EXPECT_EQ(entry, prefix + "a\r\n" + std::string(prefix.size() - 1, ' ') + "b\r ");
}

TEST(RunLog, ConcurrentEntriesArriveWhole) {
    test::TempDir dir;
    std::string file = dir.File("log.txt");
    const int writers = 8, entriesEach = 4;
    // Each entry is over 100000 characters, so one write of an entry is large enough for a torn
    // write to show.
    auto entryOf = [](int writer, int n) { return "<" + std::string(100000, static_cast<char>('A' + writer)) + std::to_string(n) + ">"; };
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int n = 0; n < entriesEach; ++n) {
                std::string error;
                EXPECT_TRUE(AppendLogEntry(file, entryOf(w, n), error)) << error;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::string log = test::TempDir::Read(file);
    size_t total = 0;
    for (int w = 0; w < writers; ++w) {
        for (int n = 0; n < entriesEach; ++n) {
            std::string entry = entryOf(w, n);
            EXPECT_NE(log.find(entry), std::string::npos) << w << " " << n;
            total += entry.size();
        }
    }
    // Every entry was found intact and the sizes add up exactly, so nothing was duplicated, split
    // or left over.
    EXPECT_EQ(log.size(), total);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The file is created readable and writable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RunLog, AFailedAppendSaysWhy) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(AppendLogEntry(dir.File("missing-folder/log.txt"), "lost", error));
    EXPECT_EQ(error, "Cannot open file \"" + dir.File("missing-folder/log.txt") + "\": No such file or directory");
}

TEST(RunLog, SecretArgumentsAreMasked) {
    // A key containing password, pwd, token, secret or api key, in any case, has its whole value
    // after the first "=" masked, even when that value is empty. A secret word in the value, a
    // bare word, or a key like KEYS is left alone.
    const std::pair<const char*, const char*> cases[] = {
        {"DB_PASSWORD=abc", "DB_PASSWORD=***"}, {"pwd=1", "pwd=***"},          {"ApiToken=x=y", "ApiToken=***"},
        {"client_secret=", "client_secret=***"}, {"LOJA=PASSWORD", "LOJA=PASSWORD"}, {"PASSWORD", "PASSWORD"},
        {"vendas.etl", "vendas.etl"}, {"API_KEY=k1", "API_KEY=***"}, {"apikey=k1", "apikey=***"},
        {"KEYS=1", "KEYS=1"},
    };
    for (const auto& [argument, shown] : cases) EXPECT_EQ(MaskSecretArgument(argument), shown) << argument;
}

// Values of four characters or more are masked wherever they occur, as given
// and in upper case (the run upper-cases parameter values).
TEST(RunLog, SecretValuesAreMaskedWhereverTheyAppear) {
    AddSecretValue("abc");  // too short: would mask ordinary words
    AddSecretValue("s3cr3t");
    AddSecretValue("s3cr3t-longer");
    const std::pair<const char*, const char*> cases[] = {
        {"API_TOKEN : S3CR3T", "API_TOKEN : ***"},
        {"Driver=x;PWD=s3cr3t-longer;UID=u", "Driver=x;PWD=***;UID=u"},
        {"near \"s3cr3t\": syntax error (s3cr3ts3cr3t)", "near \"***\": syntax error (******)"},
        {"abc and ABC stay", "abc and ABC stay"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(MaskSecrets(text), shown) << text;
}

TEST(RunLog, LogTypeGates) {
    struct Case { int type; const char* caption; bool file, table; };
    const Case cases[] = {{0, "Sem Log", false, false},
                          {1, "Log - Ficheiro", true, false},
                          {2, "Log DB", false, true},
                          {3, "Log Ficheiro & DB", true, true}};
    // Types 1 and 3 write the file, and types 2 and 3 write the table.
    for (const Case& c : cases) {
        EXPECT_STREQ(LogTypeCaption(c.type), c.caption);
        EXPECT_EQ(LogTypeWritesFile(c.type), c.file);
        EXPECT_EQ(LogTypeWritesTable(c.type), c.table);
    }
}

}  // namespace brevan
