/*
 * Checks that text survives UTF-8 to UTF-16LE and back, including a character beyond the 16-bit
 * range, and the exact bytes for a short string and an invalid byte.
 */
#include <gtest/gtest.h>

#include "rtl/StrUtils.h"
#include "rtl/Utf16.h"

namespace brevan {
namespace {

TEST(Utf16, RoundTripsThroughUtf16ToUtf8) {
    for (const char* text : {"", "abc", "ação é", "€ 10", "𝄞 clef"})
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16LE(text), false), text);
    EXPECT_EQ(Utf8ToUtf16LE("A€"), std::string("A\0\xAC\x20", 4));
    EXPECT_EQ(Utf8ToUtf16LE("\xFF"), std::string("\xFD\xFF", 2));  // invalid byte
}

}  // namespace
}  // namespace brevan
