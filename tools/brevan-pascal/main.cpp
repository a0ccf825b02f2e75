// brevan-pascal [--max-steps N] [--timeout SECONDS] [--no-files] FILE:
// compiles and runs one script text as the ETL's script host does and
// prints what it wrote; errors go to standard error, exit 1.
#include "ScriptRunner.h"

#include "rtl/Format.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr const char* kUsage = "usage: brevan-pascal [--max-steps N] [--timeout SECONDS] [--no-files] FILE\n";

// The value of an option that takes a positive count.
bool ReadCount(int argc, char** argv, int& i, int64_t& value) {
    if (i + 1 >= argc) return false;
    int64_t v = 0;
    if (!brevan::TryStrToInt64(argv[++i], v) || v <= 0) return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    brevan::pascal::RunLimits limits;
    // As in a run: "." numbers, dates and names from the locale's LC_TIME.
    limits.Formats = brevan::LocaleTimeFormats();
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        int64_t n = 0;
        if (arg == "--max-steps" && ReadCount(argc, argv, i, n)) {
            limits.MaxSteps = n;
        } else if (arg == "--timeout" && ReadCount(argc, argv, i, n) && n <= 1'000'000'000) {
            limits.Timeout = std::chrono::seconds(n);
        } else if (arg == "--no-files") {
            limits.AllowFiles = false;
        } else if (!file && !arg.empty() && arg[0] != '-') {
            file = argv[i];
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (!file) {
        std::cerr << kUsage;
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "brevan-pascal: cannot read " << file << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    brevan::TScriptRunResult r = brevan::RunScriptText(text.str(), limits);
    std::cout << r.Output;
    std::cout.flush();
    if (!r.Ok) {
        std::cerr << r.Error << "\n";
        return 1;
    }
    return 0;
}
