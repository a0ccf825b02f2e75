// Sequence counters hold against another process using the same settings.
#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "app/Settings.h"
#include "export/SequenceCounters.h"

namespace brevan::test {
namespace {

TEST(SequenceCountersTest, AnotherProcessWaitsForTheNumbersTakenHere) {
    TempDir folder;
    const std::string settings = folder.File("settings.ini");
    // The other process starts before the lock is taken, so that it does not
    // inherit the locked descriptor.
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char go = 0;
        std::int64_t value = -1;
        if (read(toChild[0], &go, 1) == 1) {
            try {
                TSequenceCounters there(settings, "TEST.ETL");
                value = there.Next("ORD");
                there.Save();
            } catch (...) {
            }
        }
        const bool written = write(fromChild[1], &value, sizeof value) == sizeof value;
        _exit(written ? 0 : 1);
    }
    close(toChild[0]);
    close(fromChild[1]);
    TSequenceCounters here(settings, "TEST.ETL");
    EXPECT_EQ(here.Next("ORD"), 1);
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    // Give the other process every chance to read the counter too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(here.Next("ORD"), 2);
    here.Save();

    std::int64_t theirs = 0;
    EXPECT_EQ(read(fromChild[0], &theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
    close(fromChild[0]);
    close(toChild[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(theirs, 3);
    EXPECT_EQ(ReadIntegerSetting("TEST.ETL", "ORD", "0", settings), 4);
}

// A damaged counter never starts again from 1 (numbers would repeat).
TEST(SequenceCountersTest, ACounterThatIsNoNumberIsAnError) {
    TempDir folder;
    const std::string settings = folder.Write("settings.ini", "[TEST.ETL]\nORD=12a\n");
    TSequenceCounters counters(settings, "TEST.ETL");
    try {
        counters.Next("ORD");
        ADD_FAILURE() << "a number was handed out";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(),
                     "The setting ORD=12a in [TEST.ETL] is not a whole number; correct it in the settings file");
    }
}

// A counter at the largest number it can hold hands out no number: the
// next one could not be stored (and counting on would repeat numbers).
TEST(SequenceCountersTest, ACounterAtItsLargestValueIsAnError) {
    TempDir folder;
    const std::string settings =
        folder.Write("settings.ini", "[TEST.ETL]\nLAST=9223372036854775806\nFULL=9223372036854775807\n");
    TSequenceCounters counters(settings, "TEST.ETL");
    EXPECT_EQ(counters.Next("LAST"), 9223372036854775806);
    for (const char* name : {"LAST", "FULL"}) {
        try {
            counters.Next(name);
            ADD_FAILURE() << "a number was handed out by " << name;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The sequence counter " + std::string(name) +
                          " in [TEST.ETL] has reached 9223372036854775807, the largest number it can hold; set it "
                          "back in the settings file");
        }
    }
}

TEST(SequenceCountersTest, DiscardedNumbersAreHandedOutAgain) {
    TempDir folder;
    const std::string settings = folder.File("settings.ini");
    TSequenceCounters counters(settings, "TEST.ETL");
    EXPECT_EQ(counters.Next("A"), 1);
    EXPECT_EQ(counters.Next("a"), 2);
    counters.Discard();
    EXPECT_EQ(counters.Next("A"), 1);
    counters.Save();
    EXPECT_EQ(counters.Next("A"), 2);
}

}  // namespace
}  // namespace brevan::test
