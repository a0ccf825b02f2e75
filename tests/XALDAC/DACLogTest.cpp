/*
 * Tests the DAC log. DACLogFailure runs an action and, when it throws, writes "context: message"
 * to the sink installed with SetDACLogSink; an action that does not throw writes nothing. DACLog
 * writes its text unchanged. With no sink the text goes to standard error with a newline, and an
 * exception that is not a std::exception appears as "unknown error".
 */
#include <gtest/gtest.h>

#include "XALDAC/DACLog.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace brevan {
namespace {

TEST(DACLog, AFailedCleanUpGoesToTheInstalledSinkWithItsContext) {
    std::vector<std::string> logged;
    SetDACLogSink([&logged](const std::string& message) { logged.push_back(message); });
    DACLogFailure("Closing a database", [] { throw std::runtime_error("connection lost"); });
    DACLogFailure("Giving a connection back", [] {});
    DACLog("plain text");
    SetDACLogSink(nullptr);
    EXPECT_EQ(logged, (std::vector<std::string>{"Closing a database: connection lost", "plain text"}));
}

TEST(DACLog, WithoutASinkTheTextGoesToStandardError) {
    SetDACLogSink(nullptr);
    testing::internal::CaptureStderr();
    DACLogFailure("Releasing a transaction", [] { throw 42; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Releasing a transaction: unknown error\n");
}

}  // namespace
}  // namespace brevan
