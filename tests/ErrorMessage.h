// The message of the exception a call raises, for tests that compare texts.
#pragma once

#include <string>

#include "rtl/Exception.h"

namespace brevan::test {

// The message of the brevan::Exception that call raises, or "(no exception)".
template <typename F>
std::string MessageOf(F&& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no exception)";
}

}  // namespace brevan::test
