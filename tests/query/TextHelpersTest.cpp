#include "query/TextHelpers.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

TEST(StripBlanks, Cases) {
    EXPECT_EQ(StripBlanks(std::string(" a\tb\r\nc\0d ", 11)), "abcd");
    EXPECT_EQ(StripBlanks("x\x01y\x0Bz"), "x\x01y\x0Bz");  // other control characters stay
    EXPECT_EQ(StripBlanks(""), "");
}

}  // namespace
}  // namespace brevan
