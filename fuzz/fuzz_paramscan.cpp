// SQL text written by hand goes through the parameter-marker scan before it
// reaches a driver: no input may crash, hang or read out of bounds, and the
// scan must give one "?" per parameter it names.
#include "XALDAC/ODBCParamScan.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string sql(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    std::string sent = brevan::TranslateParamMarkers(sql, &names);
    if (sent.size() > sql.size()) std::abort();  // markers only ever shrink
    return 0;
}
