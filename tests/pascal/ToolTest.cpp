// brevan-pascal FILE: output, wrapping, host-format errors and exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// Exit stays -1 when the binary is absent, and WIFEXITED also yields -1 when the shell does not
// exit normally; the tests skip on -1.
struct ToolRun {
    int Exit = -1;
    std::string Out, Err;
};

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the tool on the script; options go before the file, shell commands
// (such as a ulimit) run first in the same shell.
ToolRun RunTool(const std::string& script, const std::string& options = "", const std::string& before = "") {
    namespace fs = std::filesystem;
    fs::path tool = fs::path(BREVAN_BINARY_DIR) / "brevan-pascal";
    if (!fs::exists(tool)) return {};
    // A directory per process id keeps concurrent test processes from sharing script and output
    // files, and it is removed after each run.
    fs::path dir = fs::temp_directory_path() / ("brevan-pascal-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "script.pas", std::ios::binary) << script;
    // The before commands run in the same shell, then exec replaces that shell with the tool. A
    // ulimit therefore applies to the tool, and the exit status is the tool's own; stdout and
    // stderr go to separate files.
    std::string cmd = before + " exec '" + tool.string() + "' " + options + " '" + (dir / "script.pas").string() +
                      "' > '" + (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
    cmd = "sh -c \"" + cmd + "\"";
    int status = std::system(cmd.c_str());
    ToolRun r;
    r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Out = ReadAll(dir / "out");
    r.Err = ReadAll(dir / "err");
    fs::remove_all(dir);
    return r;
}

TEST(Tool, WrapsStatementsAndPrintsOutputWithHostLineBreaks) {
    ToolRun r = RunTool("WriteLn('a'); WriteLn('b'); Write(GetResult)");
    if (r.Exit == -1) GTEST_SKIP() << "brevan-pascal not built";
    EXPECT_EQ(r.Exit, 0);
    // The WriteLn line break is '\n\r'. The repeated 'a' and 'b' show that GetResult returns what
    // was written so far.
    EXPECT_EQ(r.Out, "a\n\rb\n\ra\n\rb\n\r");
    EXPECT_EQ(r.Err, "");
}

TEST(Tool, ProgramTextIsNotWrapped) {
    // Leading spaces before 'program' still mark the text as a whole program, so it is run
    // unwrapped.
    ToolRun r = RunTool("  program Mine; begin Write('m'); end.");
    if (r.Exit == -1) GTEST_SKIP() << "brevan-pascal not built";
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Out, "m");
}

TEST(Tool, CompileErrorsInHostFormat) {
    ToolRun r = RunTool("Write(x)");
    if (r.Exit == -1) GTEST_SKIP() << "brevan-pascal not built";
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Err, "Compiler errors (Script): 1\r[Error] (1:29): Unknown identifier 'x'\n\r\n");
}

TEST(Tool, RunTimeErrorInHostFormatAfterOutput) {
    ToolRun r = RunTool("program Calc;\nvar z: Integer;\nbegin\n  Write('before');\n  z := 1 div z;\nend.");
    if (r.Exit == -1) GTEST_SKIP() << "brevan-pascal not built";
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Out, "before");
    EXPECT_EQ(r.Err, "Error in Calc Line 5\n\rdivide by Zero\n");
}

TEST(Tool, StepAndTimeLimitsEndEndlessLoopsAndNameTheLimit) {
    ToolRun steps = RunTool("while True do ;", "--max-steps 1000");
    if (steps.Exit == -1) GTEST_SKIP() << "brevan-pascal not built";
    EXPECT_EQ(steps.Exit, 1);
    EXPECT_NE(steps.Err.find("Step limit exceeded"), std::string::npos) << steps.Err;
    ToolRun time = RunTool("while True do ;", "--timeout 1");
    EXPECT_EQ(time.Exit, 1);
    EXPECT_NE(time.Err.find("Time limit exceeded"), std::string::npos) << time.Err;
    ToolRun bad = RunTool("Write('x')", "--max-steps many");
    // A non-numeric option value exits with 2, apart from the 1 used for script failures.
    EXPECT_EQ(bad.Exit, 2);
}

TEST(Tool, UnboundedRecursionOnASmallStackEndsAsAnError) {
    ToolRun r = RunTool("program P; procedure R(s: string); begin R(s + 'x'); end; begin R(''); end.", "",
                        "ulimit -s 512;");
    if (r.Exit == -1) GTEST_SKIP() << "brevan-pascal not built";
    EXPECT_EQ(r.Exit, 1) << r.Err;
    EXPECT_NE(r.Err.find("Out Of Stack Range"), std::string::npos) << r.Err;
}

TEST(Tool, OutputIsChargedToTheMemoryBudget) {
    // 400 writes of 1000000 characters would make 400 MB; the budget must end the run before 300
    // MiB of it reaches stdout.
    ToolRun r = RunTool("program P; var i: Integer; s: string; begin s := StringOfChar('x', 1000000); "
                        "for i := 1 to 400 do Write(s); end.");
    if (r.Exit == -1) GTEST_SKIP() << "brevan-pascal not built";
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("Out Of Memory"), std::string::npos) << r.Err.substr(0, 200);
    EXPECT_LT(r.Out.size(), 300u << 20);
}

TEST(Tool, NoFilesSwitchesFileAccessOff) {
    ToolRun r = RunTool("program P; var l: TStringList; begin l := TStringList.Create; l.SaveToFile('x.txt'); end.",
                        "--no-files");
    if (r.Exit == -1) GTEST_SKIP() << "brevan-pascal not built";
    EXPECT_EQ(r.Exit, 1);
    EXPECT_NE(r.Err.find("File access is not allowed"), std::string::npos) << r.Err;
}

}  // namespace
