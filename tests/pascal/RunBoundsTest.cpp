// What bounds one run: calls, memory, steps and time, the native stack, and
// the files a script may touch.
#include "ScriptHarness.h"

#include "../TempDir.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sys/stat.h>

namespace brevan::pascal::test {
namespace {

using brevan::test::TempDir;

// ---------- calls

TEST(Calls, FailedFrameSetupLeavesTheDepthCountAlone) {
    // every call through the variable fails while its local array is set up
    RunLimits limits;
    // The expected output '50' is exactly this cap, reached by R's recursion.
    limits.MaxCallDepth = 50;
    limits.MaxMemory = 1 << 20;
    // The 100 failed calls outnumber the cap of 50, so if each failure left even one level
    // counted, R would start with no room and d would end below 50. The try..except blocks swallow
    // both the setup failures and R's depth error, so the run completes and prints d.
    Outcome o = RunScript("program P; type Big = array[0..99999] of Integer; var d, i: Integer; p: procedure; "
                          "procedure Heavy; var b: Big; begin end; procedure R; begin d := d + 1; R; end; "
                          "begin p := @Heavy; for i := 1 to 100 do try p(); except end; "
                          "try R; except end; Write(IntToStr(d)); end.",
                          limits);
    ASSERT_TRUE(o.Ran) << o.Error.Text;
    EXPECT_EQ(o.Output, "50");
}

// Jumping from Q's outer block into a label inside a nested begin..end compiles, but must fail at
// run time with the same error whether Q is called directly or through a procedural variable. The
// empty output shows that neither 'a', 'b' nor the caller's 'c' is written.
TEST(Calls, GotoToALabelOutsideItsBlockFailsOnEveryKindOfCall) {
    const char* body = "program P; procedure Q; label L; begin goto L; Write('a'); begin L: Write('b'); end; end; "
                       "var p: procedure; begin %s; Write('c'); end.";
    for (const char* call : {"Q", "p := @Q; p()"}) {
        char text[512];
        std::snprintf(text, sizeof text, body, call);
        Outcome o = RunScript(text);
        // Compiled is asserted on its own so that rejecting the goto at compile time is told apart
        // from failing it at run time.
        ASSERT_TRUE(o.Compiled) << o.Message.ToString();
        EXPECT_FALSE(o.Ran) << call;
        EXPECT_EQ(o.Error.Text, "Label not found") << call;
        EXPECT_EQ(o.Output, "") << call;
    }
}

// ---------- memory

struct MemoryCase {
    // cppcheck-suppress unusedStructMember ; read through GetParam() and the test-name generator, which cppcheck does not follow
    const char* Name;
    // cppcheck-suppress unusedStructMember ; read through GetParam(), which cppcheck does not follow
    const char* Program;
};

// Each program holds far more text than the budget; every one must end as
// "Out Of Memory" without taking that memory first.
const MemoryCase kMemoryCases[] = {
    {"StringsInAnArray",
     "program P; var a: array of string; i: Integer; s: string; begin s := StringOfChar('x', 100000); "
     "SetLength(a, 10000); for i := 0 to 9999 do a[i] := s; end."},
    {"StringsGrownInPlaceInAnArray",
     "program P; var a: array of string; i: Integer; begin SetLength(a, 10000); "
     "for i := 0 to 9999 do SetLength(a[i], 100000); end."},
    {"RecordCopies",
     "program P; type R = record S: string; end; var a: array of R; rec: R; i: Integer; begin "
     "rec.S := StringOfChar('x', 100000); SetLength(a, 10000); for i := 0 to 9999 do a[i] := rec; end."},
    {"StaticArrayCopies",
     "program P; type A = array[1..4] of string; var x: A; all: array of A; i: Integer; begin "
     "for i := 1 to 4 do x[i] := StringOfChar('x', 100000); SetLength(all, 10000); "
     "for i := 0 to 9999 do all[i] := x; end."},
    {"Variants",
     "program P; var a: array of Variant; i: Integer; s: string; begin s := StringOfChar('x', 100000); "
     "SetLength(a, 10000); for i := 0 to 9999 do a[i] := s; end."},
    {"StringLists",
     "program P; var l: TStringList; i: Integer; s: string; begin s := StringOfChar('x', 100000); "
     "l := TStringList.Create; for i := 0 to 9999 do l.Add(s); end."},
    {"ArgumentsOfDeepCalls",
     "program P; procedure R(s: string; n: Integer); begin if n > 0 then R(s + 'y', n - 1); end; "
     "begin R(StringOfChar('x', 100000), 3000); end."},
    {"OutputOfWrite",
     "program P; var i: Integer; s: string; begin s := StringOfChar('x', 100000); "
     "for i := 1 to 10000 do Write(s); end."},
};

class Memory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(Memory, RunawayTextEndsAsOutOfMemory) {
    RunLimits limits;
    // 64u << 20 is 64 MiB. Each row would hold about 10000 × 100000 = 10^9 characters, and the
    // deep-call row holds 3000 argument copies of over 100000 each.
    limits.MaxMemory = 64u << 20;
    Outcome o = RunScript(GetParam().Program, limits);
    ASSERT_TRUE(o.Compiled) << o.Message.ToString();
    ASSERT_FALSE(o.Ran);
    EXPECT_EQ(o.Error.Code, ErrorCode::erOutOfMemory) << o.Error.Text;
    // RegisterOutput charges Write output through HoldOutside, so the OutputOfWrite row must stop
    // near the 64 MiB budget; the 80 MiB bound leaves room above it and still catches output that
    // escapes the budget.
    EXPECT_LT(o.Output.size(), 80u << 20);
}

INSTANTIATE_TEST_SUITE_P(Runaway, Memory, ::testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MemoryBudget, TextThatIsGivenBackCanBeMadeAgain) {
    // churn far beyond the budget, never holding much at once
    RunLimits limits;
    // The 8 MiB budget faces 200 × 10 assignments of just over 100000 characters, about 200 MB in
    // all. Only about 1 MB is live at once because each assignment replaces a slot's old string,
    // so the run passes only if released text is credited back.
    limits.MaxMemory = 8u << 20;
    Outcome o = RunScript("program P; var a: array of string; i, k: Integer; begin SetLength(a, 10); "
                          "for k := 1 to 200 do for i := 0 to 9 do a[i] := StringOfChar('x', 100000 + k); "
                          "Write(IntToStr(Length(a[9]))); end.", limits);
    ASSERT_TRUE(o.Ran) << o.Error.Text;
    // The last pass has k = 200, so a[9] holds 100000 + 200 = 100200 characters.
    EXPECT_EQ(o.Output, "100200");
}

// ---------- steps and time

TEST(RunTime, ATimeLimitEndsAnEndlessLoopAndNamesTheLimit) {
    RunLimits limits;
    limits.Timeout = std::chrono::milliseconds(200);
    // The loop has no exit, so only a limit can end the run; the message check confirms it was the
    // 200 ms time limit.
    Outcome o = RunScript("program P; var i: Integer; begin while True do i := i + 1; end.", limits);
    ASSERT_FALSE(o.Ran);
    EXPECT_EQ(o.Error.Text, "Time limit exceeded");
}

TEST(RunTime, HostSettingsOfZeroMeanNoLimitExceptUnattended) {
    using std::chrono::milliseconds;
    RunLimits limits;
    // The arguments are steps, timeout and an unattended flag. With the flag false, zeros stay
    // zero and mean no limit; with it true, zeros become kDefaultMaxSteps and kDefaultTimeout.
    // Nonzero values such as 5 and 7 ms are kept as given.
    limits.SetTimeBounds(0, milliseconds(0), false);
    EXPECT_EQ(limits.MaxSteps, 0);
    EXPECT_EQ(limits.Timeout.count(), 0);
    limits.SetTimeBounds(0, milliseconds(0), true);
    EXPECT_EQ(limits.MaxSteps, RunLimits::kDefaultMaxSteps);
    EXPECT_EQ(limits.Timeout, RunLimits::kDefaultTimeout);
    limits.SetTimeBounds(5, milliseconds(7), true);
    EXPECT_EQ(limits.MaxSteps, 5);
    EXPECT_EQ(limits.Timeout.count(), 7);
    EXPECT_EQ(RunLimits::Unattended().MaxSteps, RunLimits::kDefaultMaxSteps);
}

// ---------- native stack

struct ThreadRun {
    // The thread writes this and the test reads it only after pthread_join returns, which orders
    // the write before the reads.
    Outcome Result;
    static void* Body(void* self) {
        auto* run = static_cast<ThreadRun*>(self);
        // The script catches the recursion's failure and prints its name, so success means a
        // completed run whose output is that name.
        run->Result = RunScript("program P; var d: Integer; procedure R; begin d := d + 1; R; end; "
                                "begin try R; except Write(ExceptionToString(ExceptionType, '')); end; end.");
        return nullptr;
    }
};

TEST(NativeStack, RecursionOnASmallThreadStackEndsAsOutOfStackRange) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 384u << 10 is 384 KiB. Unbounded recursion on this thread must become a catchable script
    // exception rather than overflow the thread's stack.
    pthread_attr_setstacksize(&attr, 384u << 10);
    ThreadRun run;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &ThreadRun::Body, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_TRUE(run.Result.Ran) << run.Result.Error.Text;
    EXPECT_EQ(run.Result.Output, "Out Of Stack Range");
}

// ---------- files

TEST(ScriptFiles, OnlyRegularFilesAreRead) {
    TempDir dir;
    std::string fifo = dir.File("pipe");
    // A FIFO, /dev/zero and the directory itself are openable paths that are not regular files.
    // Opening a FIFO for reading blocks until a writer appears and /dev/zero never ends, so
    // LoadFromFile must refuse all three with erException.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.Path()}) {
        Outcome o = RunScript("program P; var l: TStringList; begin l := TStringList.Create; l.LoadFromFile('" + path +
                              "'); end.");
        ASSERT_FALSE(o.Ran) << path;
        EXPECT_EQ(o.Error.Code, ErrorCode::erException) << path;
        EXPECT_NE(o.Error.Text.find("not a regular file"), std::string::npos) << o.Error.Text;
    }
}

TEST(ScriptFiles, LoadingIsChargedToTheBudget) {
    TempDir dir;
    // 4u << 20 is a 4 MiB file against a 2 MiB budget, so the load must fail with erOutOfMemory
    // rather than read the text in.
    std::string big = dir.Write("big.txt", std::string(4u << 20, 'x'));
    RunLimits limits;
    limits.MaxMemory = 2u << 20;
    Outcome o = RunScript("program P; var l: TStringList; begin l := TStringList.Create; l.LoadFromFile('" + big +
                          "'); end.", limits);
    ASSERT_FALSE(o.Ran);
    EXPECT_EQ(o.Error.Code, ErrorCode::erOutOfMemory);
}

TEST(ScriptFiles, SavingReplacesTheFileWhole) {
    TempDir dir;
    std::string file = dir.Write("out.txt", "old content\n");
    std::ifstream reader(file, std::ios::binary);  // opened before the save: keeps seeing the old file
    Outcome o = RunScript("program P; var l: TStringList; begin l := TStringList.Create; l.Add('new'); "
                          "l.SaveToFile('" + file + "'); l.Clear; l.LoadFromFile('" + file + "'); Write(l.Text); end.");
    ASSERT_TRUE(o.Ran) << o.Error.Text;
    // Text ends each line with CR LF, hence 'new\r\n' for the one-line list.
    EXPECT_EQ(o.Output, "new\r\n");
    std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    // The open reader still sees the old bytes only if the save wrote a new file and moved it into
    // place; truncating and rewriting the old file would show the new content through this handle.
    EXPECT_EQ(seen, "old content\n");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
    // A single entry means no temporary file is left beside out.txt.
    EXPECT_EQ(entries, 1u);
}

// ---------- number text

TEST(NumberText, RealLiteralsReadTheSameUnderACommaLocale) {
    // Copied into a std::string because the next setlocale call may overwrite the text the
    // returned pointer refers to.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "pt_BR.UTF-8")) GTEST_SKIP() << "locale pt_BR.UTF-8 is not installed";
    // pt_BR uses a comma as its decimal separator, so locale-following number parsing would
    // misread 1.5 and 2.5e1; read correctly, 1.5 * 2 + 25 = 28.
    Outcome o = RunScript("program P; var x: Double; begin x := 1.5 * 2 + 2.5e1; Write(FloatToStr(x)); end.");
    // Restored before any assertion, because a failing ASSERT returns early and would leave the
    // whole process in the comma locale.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(o.Ran) << o.Error.Text;
    EXPECT_EQ(o.Output, "28");
}

}  // namespace
}  // namespace brevan::pascal::test
