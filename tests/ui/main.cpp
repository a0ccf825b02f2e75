// The ui tests run inside one QApplication, on the offscreen platform unless
// the environment names another (xvfb-run gives a real X server). Every test
// case gets private folders of its own (configuration, runtime), so cases run
// in parallel never share a settings file or a run lock; the ODBC
// configuration is private to the process (test::UseTestODBCConfig).
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

class TPrivateFolders : public ::testing::EmptyTestEventListener {
public:
    // cppcheck-suppress unusedFunction ; GoogleTest calls it before each case
    void OnTestStart(const ::testing::TestInfo&) override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brevan-ui-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        FRoot = pattern;
        for (const char* sub : {"config", "runtime"}) std::filesystem::create_directory(FRoot / sub);
        ::chmod((FRoot / "runtime").c_str(), 0700);
        ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (FRoot / "runtime").c_str(), 1);
    }
    // cppcheck-suppress unusedFunction ; GoogleTest calls it after each case
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::error_code ignored;
        if (!FRoot.empty()) std::filesystem::remove_all(FRoot, ignored);
        FRoot.clear();
    }

private:
    std::filesystem::path FRoot;
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TPrivateFolders);
    return RUN_ALL_TESTS();
}
