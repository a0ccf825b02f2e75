// Puts the C library under a locale that writes numbers as "1,5" for one
// test, so converters that lean on the C library's locale show themselves.
// The locale is generated when it is missing and this process may do so;
// the test is skipped (with the reason) only when that cannot be tried.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace brevan::test {

inline constexpr const char* CommaLocaleName = "pt_BR.UTF-8";

class CommaLocale {
public:
    CommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {}
    ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Switches to the locale; false (with the reason) when it is missing and
    // cannot be generated here.
    bool Enter(std::string& reason) {
        if (std::setlocale(LC_ALL, CommaLocaleName))
            return true;
        if (geteuid() != 0 || std::system("command -v localedef >/dev/null 2>&1") != 0) {
            reason = std::string("locale ") + CommaLocaleName +
                     " is not installed and localedef cannot be run here (run `make deps` as root)";
            return false;
        }
        std::system("localedef -i pt_BR -f UTF-8 pt_BR.UTF-8");
        return std::setlocale(LC_ALL, CommaLocaleName) != nullptr;
    }

private:
    std::string previous_;
};

}  // namespace brevan::test

// Enters the comma locale for the rest of the test, or skips the test when
// the locale cannot be had; a locale that localedef failed to make fails it.
#define BREVAN_ENTER_COMMA_LOCALE(guard)                                              \
    do {                                                                              \
        std::string reason_;                                                          \
        if (!(guard).Enter(reason_)) {                                                \
            if (!reason_.empty())                                                     \
                GTEST_SKIP() << reason_;                                              \
            FAIL() << "locale " << ::brevan::test::CommaLocaleName << " could not be generated"; \
        }                                                                             \
        ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");               \
    } while (0)
