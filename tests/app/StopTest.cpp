// SIGINT and SIGTERM while the program waits on its input.
#include "ProgramRun.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevan {

using test::ProgramRun;
using test::TempDir;

// The program encrypts a named pipe that the test opens and never writes: it
// waits in the read until the signal arrives.
TEST_F(ProgramRun, AStopSignalIsLoggedAndEndsTheRunWithCodeOne) {
    for (int signal : {SIGINT, SIGTERM}) {
        std::string pipe = dir.File("pipe.etl");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.Path().c_str()) != 0) ::_exit(127);
            const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err < 0 || ::dup2(err, 2) < 0) ::_exit(127);
            ::execl("./brevan-etl", "brevan-etl", "encrypt", "pipe.etl", "-INI", nullptr);
            ::_exit(127);
        }
        int writer = ::open(pipe.c_str(), O_WRONLY);  // returns once the program has opened its end
        ASSERT_GE(writer, 0);
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(writer);
        ::unlink(pipe.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::string name = signal == SIGINT ? "SIGINT" : "SIGTERM";
        std::string expectedEnd = "<P>Stopped by " + name + "\r <P>Ending Brevan ETL...\r ";
        std::string log = Log();
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), expectedEnd.size())), expectedEnd) << log;
        EXPECT_EQ(TempDir::Read(dir.File("stderr.txt")), "brevan-etl: Stopped by " + name + "\n");
    }
}

}  // namespace brevan
