// Number and date text in and out: pictures and texts come from scripts and
// configuration files, so no input may crash, hang or read out of bounds.
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatDateTime.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    double number = 0;
    std::memcpy(&number, data, sizeof number);
    std::string text(reinterpret_cast<const char*>(data + 8), size - 8);
    using namespace brevan;
    try { (void)Format(text, {number, text, static_cast<int64_t>(size), 'x'}); } catch (const Exception&) {}
    try { (void)FormatFloat(text, number); } catch (const Exception&) {}
    try { (void)FormatDateTime(text, number); } catch (const Exception&) {}
    double parsed = 0;
    (void)TryStrToFloat(text, parsed);
    TDateTime when = 0;
    (void)TryStrToDateTime(text, when);
    int64_t integer = 0;
    (void)TryStrToInt64(text, integer);
    return 0;
}
