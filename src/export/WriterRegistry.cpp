/*
 * Keeps a process-wide table from OUTPUTYPE keys to writer factories. The table is built on first
 * use and seeded with the built-in writers. Every lookup and change holds the table's mutex.
 * CreateWriter first checks the name, then copies the factory while holding the lock and calls it
 * after the lock is released, so a factory may itself call the registry functions.
 */
#include "export/WriterRegistry.h"

#include <map>
#include <mutex>

#include "export/FixedExporter.h"
#include "export/SepExporter.h"
#include "export/UDBExporter.h"
#include "export/XMLExporter.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

template <class TWriter>
TWriterFactory FactoryOf() {
    return [](const TWriterContext& context) { return std::make_unique<TWriter>(context); };
}

// Trims the name and lowers its case, so " XML " gives "xml". An empty or all-blank name also
// gives "xml".
std::string KeyOf(std::string_view outputType) {
    std::string key = LowerCase(Trim(std::string(outputType)));
    return key.empty() ? "xml" : key;
}

struct TRegistry {
    std::mutex Lock;
    // "txt" builds the same XML writer as "xml". Because std::map keeps its keys sorted,
    // RegisteredWriters returns them in order.
    std::map<std::string, TWriterFactory> Factories{
        {"xml", FactoryOf<TXMLExporter>()},    {"txt", FactoryOf<TXMLExporter>()},
        {"csv", FactoryOf<TSepExporter>()},    {"fixed", FactoryOf<TFixedExporter>()},
        {"database", FactoryOf<TDBExporter>()},
    };
};

TRegistry& Registry() {
    // A function-local static is constructed once, on the first call, and that construction is
    // thread-safe.
    static TRegistry registry;
    return registry;
}

}  // namespace

void RegisterWriter(std::string_view outputType, TWriterFactory factory) {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.Lock);
    // operator[] overwrites any factory already stored under the key.
    registry.Factories[KeyOf(outputType)] = std::move(factory);
}

bool WriterRegistered(std::string_view outputType) {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.Lock);
    return registry.Factories.count(KeyOf(outputType)) > 0;
}

std::vector<std::string> RegisteredWriters() {
    TRegistry& registry = Registry();
    std::lock_guard guard(registry.Lock);
    std::vector<std::string> names;
    for (const auto& entry : registry.Factories)
        names.push_back(entry.first);
    return names;
}

void CheckWriterName(std::string_view outputType) {
    if (WriterRegistered(outputType))
        return;
    std::string known;
    for (const std::string& name : RegisteredWriters())
        known += (known.empty() ? "" : ", ") + name;
    // With only the built-ins this lists "csv, database, fixed, txt, xml". The name is shown
    // trimmed but keeps its case.
    throw Exception("OUTPUTYPE \"" + Trim(std::string(outputType)) + "\" in CONFIG names no writer (known: " + known +
                    ")");
}

std::unique_ptr<TExportWriter> CreateWriter(std::string_view outputType, const TWriterContext& context) {
    CheckWriterName(outputType);
    TWriterFactory factory;
    {
        TRegistry& registry = Registry();
        std::lock_guard guard(registry.Lock);
        // The factory is copied out so that it runs after the guard is gone.
        factory = registry.Factories.at(KeyOf(outputType));
    }
    return factory(context);
}

}  // namespace brevan
