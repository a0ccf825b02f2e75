// Loading a script file in any form (plain in any encoding, or encrypted) and
// reading its run keys. The input is written to one private temporary file.
#include "etl/ScriptFile.h"
#include "export/WriterRegistry.h"
#include "rtl/Exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace brevan;

namespace {

const std::string& ScriptPath() {
    static const std::string path = [] {
        const char* env = std::getenv("TMPDIR");
        std::string pattern = std::string(env && *env ? env : "/tmp") + "/fuzz-script-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { std::remove(ScriptPath().c_str()); });
        return pattern;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = ScriptPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    try {
        std::string definition = LoadScriptDefinition(path);
        auto columns = [] { return std::vector<TStoreColumn>{{"CODE", false}, {"PHOTO", true}}; };
        TScriptRunConfig config = ReadScriptRunConfig(definition, {"LOJA", "DATAINI"}, columns);
        CheckWriterName(config.ExportType);
        ReadConfigKey(definition, "FILENAME");
    } catch (const Exception&) {
    }
    return 0;
}
