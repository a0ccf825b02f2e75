// SQL text written by hand goes through the parameter-marker scan before it
// reaches a driver: no input may crash, hang or read out of bounds, and the
// scan must give one "?" per parameter it names, at the offset it reports
// (literals are written there in place of the markers).
#include "XALDAC/ODBCParamScan.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string sql(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    std::vector<size_t> positions;
    std::string sent = brevan::TranslateParamMarkers(sql, &names, &positions);
    if (sent.size() > sql.size()) std::abort();  // markers only ever shrink
    if (positions.size() != names.size()) std::abort();
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] >= sent.size() || sent[positions[i]] != '?' || (i > 0 && positions[i] <= positions[i - 1]))
            std::abort();
    if (brevan::TranslateParamMarkers(sql, nullptr) != sent) std::abort();
    return 0;
}
