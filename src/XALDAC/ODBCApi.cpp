#include "XALDAC/ODBCApi.h"

#include <dlfcn.h>

namespace brevan {

namespace {

// Resolves every entry in order; the first missing one raises.
void ResolveEntryPoints(void* library, TODBCApi& api) {
#define BREVAN_ODBC_RESOLVE(name)                                                 \
    dlerror();                                                                    \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name));       \
    if (!api.name) {                                                              \
        const char* error = dlerror();                                            \
        throw EOSError(error ? error : "undefined symbol: " #name);               \
    }
    BREVAN_ODBC_ENTRY_POINTS(BREVAN_ODBC_RESOLVE)
#undef BREVAN_ODBC_RESOLVE
}

}  // namespace

TODBCLibrary::TODBCLibrary(std::string fileName) : FFileName(std::move(fileName)) {}

TODBCLibrary::~TODBCLibrary() {
    Unload();
}

bool TODBCLibrary::Load() {
    std::lock_guard lock(FGuard);
    if (FHandle)
        return true;
    void* library = dlopen(FFileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    TODBCApi api;
    try {
        ResolveEntryPoints(library, api);
    } catch (...) {
        // Never leave a half-filled table behind a "loaded" state.
        dlclose(library);
        throw;
    }
    FApi = api;
    FHandle = library;
    return true;
}

void TODBCLibrary::Require() {
    if (!Load())
        throw EDatabaseError("ODBC library " + FFileName + " not found in the path");
}

void TODBCLibrary::Unload() {
    std::lock_guard lock(FGuard);
    if (!FHandle)
        return;
    FApi = TODBCApi{};
    dlclose(FHandle);
    FHandle = nullptr;
}

TODBCLibrary& ODBCLibrary() {
    // Never destroyed: the drivers stay mapped until the process ends, so
    // nothing runs against an unloaded library during exit.
    static TODBCLibrary* library = new TODBCLibrary(DefaultODBCLibraryName);
    return *library;
}

}  // namespace brevan
