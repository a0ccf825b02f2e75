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
    const TFormatSettings& fs = CFormats();
    try { (void)Format(text, {number, text, static_cast<int64_t>(size), 'x'}, fs); } catch (const Exception&) {}
    try { (void)FormatFloat(text, number, fs); } catch (const Exception&) {}
    try { (void)FormatDateTime(text, number, fs); } catch (const Exception&) {}
    double parsed = 0;
    (void)TryStrToFloat(text, parsed, fs);
    TDateTime when = 0;
    (void)TryStrToDateTime(text, when, fs);
    int64_t integer = 0;
    (void)TryStrToInt64(text, integer);
    return 0;
}
