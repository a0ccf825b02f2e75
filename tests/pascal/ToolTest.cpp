// brevan-pascal FILE: output, wrapping, host-format errors and exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct ToolRun {
    int Exit = -1;
    std::string Out, Err;
};

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ToolRun RunTool(const std::string& script) {
    namespace fs = std::filesystem;
    fs::path tool = fs::path(BREVAN_BINARY_DIR) / "brevan-pascal";
    if (!fs::exists(tool)) return {};
    fs::path dir = fs::temp_directory_path() / ("brevan-pascal-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "script.pas", std::ios::binary) << script;
    std::string cmd = "'" + tool.string() + "' '" + (dir / "script.pas").string() + "' > '" + (dir / "out").string() +
                      "' 2> '" + (dir / "err").string() + "'";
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
    EXPECT_EQ(r.Out, "a\n\rb\n\ra\n\rb\n\r");
    EXPECT_EQ(r.Err, "");
}

TEST(Tool, ProgramTextIsNotWrapped) {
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

}  // namespace
