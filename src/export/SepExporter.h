// The delimited writer (OUTPUTYPE csv): values separated by SEPARATOR (";"
// by default), texts in STRING_DELIMITER ('"' by default).
#pragma once

#include "export/TextExporter.h"

namespace brevan {

class TSepExporter : public TTextExporter {
public:
    explicit TSepExporter(const TWriterContext& context);
    void ReadConfiguration() override;
};

}  // namespace brevan
