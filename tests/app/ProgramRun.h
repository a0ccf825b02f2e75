// The real program, copied into a private folder and run there.
#pragma once

#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace brevan::test {

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(std::string(BREVAN_BINARY_DIR) + "/brevan-etl", dir.File("brevan-etl"));
    }
    // Runs the program in the private folder; returns its exit code. environment
    // is put before the program in the shell command ("env -u HOME").
    int Run(const std::string& args, const std::string& environment = "") {
        std::string command = "cd '" + dir.Path() + "' && XDG_CONFIG_HOME='" + dir.Path() + "' " + environment +
                              " ./brevan-etl " + args + " >stdout.txt 2>stderr.txt";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The log with every "(pid) date time - " prefix replaced by "<P>" and the
    // indentation of continuation lines by "<I>".
    // (without -INI the log is in the per-user folder, XDG_CONFIG_HOME/Brevan ETL/).
    std::string Log(const std::string& name = "log.txt") {
        static const std::regex prefix(R"(\(\d+\) \d{4}-\d\d-\d\d( \d\d:\d\d:\d\d)? - )");
        static const std::regex indent("\r\n +");
        return std::regex_replace(std::regex_replace(TempDir::Read(dir.File(name)), prefix, "<P>"), indent, "\r\n<I>");
    }
    std::string Banner(const std::string& echo) {
        return "<P>" + std::string(87, '=') + "\r\n<I>Starting Brevan ETL (" + echo + ")\r ";
    }
    TempDir dir;
};

}  // namespace brevan::test
