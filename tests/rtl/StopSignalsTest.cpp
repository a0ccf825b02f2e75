// Stop signals end a forked child, which stands for the whole process.
#include "rtl/StopSignals.h"

#include "TempDir.h"
#include "rtl/AtomicOutputFile.h"
#include "rtl/Exception.h"
#include "rtl/TempFiles.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace brevan {

using test::TempDir;

namespace {

// Forks a child that installs the stop handling, leaves an unfinished output
// file and a temporary file behind, says it is ready and then runs body. The
// parent sends the signals once the child is ready and returns its exit status.
template <typename Body>
int RunChild(const TempDir& dir, const std::vector<int>& signals, Body body) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe");
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        ::setenv("TMPDIR", dir.Path().c_str(), 1);
        InstallStopSignals([&](const char* name) { std::ofstream(dir.File("stopped-by")) << name; });
        TAtomicOutputFile out(dir.File("out.txt"));
        out.Write("half");
        TempFileName();
        body(ready[1]);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    for (int signal : signals) ::kill(pid, signal);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

void SayReady(int fd) { [[maybe_unused]] ssize_t n = ::write(fd, "r", 1); }

}  // namespace

TEST(StopSignals, SignalsRemoveTemporaryFilesRunTheStopActionAndExitOne) {
    for (int signal : {SIGINT, SIGTERM}) {
        TempDir dir;
        int code = RunChild(dir, {signal}, [](int ready) {
            SayReady(ready);
            for (;;) ::pause();
        });
        EXPECT_EQ(code, 1);
        EXPECT_EQ(Names(dir), std::vector<std::string>{"stopped-by"});
        EXPECT_EQ(TempDir::Read(dir.File("stopped-by")), signal == SIGINT ? "SIGINT" : "SIGTERM");
    }
}

TEST(StopSignals, ALongRunCanHonourTheFirstSignalItself) {
    TempDir dir;
    int code = RunChild(dir, {SIGTERM}, [&](int ready) {
        TStopCheckScope scope;
        SayReady(ready);
        while (!StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        try {
            ThrowIfStopRequested();
        } catch (const EAbort& e) {
            std::ofstream(dir.File("unwound")) << e.what();
        }
        EndIfStopRequested();
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(TempDir::Read(dir.File("unwound")), "Stopped by SIGTERM");
    EXPECT_EQ(TempDir::Read(dir.File("stopped-by")), "SIGTERM");
    EXPECT_EQ(Names(dir).size(), 2u);
}

// Once the work is done (an unattended run moved its window) a stop still
// ends the process, but cannot turn the completed run into a failure:
// whether the watcher ends it at once or the run honours the stop itself.
TEST(StopSignals, AStopAfterTheWorkIsDoneExitsZero) {
    for (bool runHonoursTheStop : {false, true}) {
        TempDir dir;
        int code = RunChild(dir, {SIGINT}, [&](int ready) {
            std::optional<TStopCheckScope> scope;
            if (runHonoursTheStop) scope.emplace();
            MarkWorkDone();
            SayReady(ready);
            while (!StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EndIfStopRequested();
        });
        EXPECT_EQ(code, 0) << (runHonoursTheStop ? "honoured by the run" : "ended by the watcher");
        EXPECT_EQ(TempDir::Read(dir.File("stopped-by")), "SIGINT");
    }
}

}  // namespace brevan
