// The fixed-width writer (OUTPUTYPE fixed): values padded to their widths,
// no separator.
#pragma once

#include "export/TextExporter.h"

namespace brevan {

class TFixedExporter : public TTextExporter {
public:
    using TTextExporter::TTextExporter;
};

}  // namespace brevan
