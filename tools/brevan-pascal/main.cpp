// brevan-pascal FILE: compiles and runs one script text as the ETL's script
// host does and prints what it wrote; errors go to standard error, exit 1.
#include "ScriptRunner.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: brevan-pascal FILE\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "brevan-pascal: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    brevan::TScriptRunResult r = brevan::RunScriptText(text.str());
    std::cout << r.Output;
    std::cout.flush();
    if (!r.Ok) {
        std::cerr << r.Error << "\n";
        return 1;
    }
    return 0;
}
