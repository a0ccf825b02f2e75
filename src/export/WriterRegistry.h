// The writers by OUTPUTYPE name. The built-in ones are registered on first
// use: "xml" and "txt" (the XML data file), "csv", "fixed" and "database".
// Names compare trimmed and without regard to case; an empty name is "xml".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportWriter.h"

namespace brevan {

using TWriterFactory = std::function<std::unique_ptr<TExportWriter>(const TWriterContext& context)>;

// Adds a writer (or replaces the one of that name).
void RegisterWriter(std::string_view outputType, TWriterFactory factory);
bool WriterRegistered(std::string_view outputType);
// The registered names, sorted.
std::vector<std::string> RegisteredWriters();
// Raises, naming the key and the value, when no writer has that name.
void CheckWriterName(std::string_view outputType);
std::unique_ptr<TExportWriter> CreateWriter(std::string_view outputType, const TWriterContext& context);

}  // namespace brevan
