// Where a value stands, for the errors a person reads: the dataset, the row
// (counted from 1 within the dataset; a detail's within its master row, with
// the master's row named too), the column and the value.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "XALDAC/Field.h"
#include "rtl/FormatSettings.h"

namespace brevan {

struct TRowPlace {
    std::string DataSet;
    std::int64_t Row = 0;
    const TRowPlace* Master = nullptr;

    // "dataset ITENS, row 2 (in dataset VENDAS, row 1)".
    std::string Text() const;
};

// Raises the error again with its place added: `Invalid data conversion:
// dataset VENDAS, row 3, column DATA: "2026-13-01" is not a date (expected
// yyyy-mm-dd)`. The value is cut to 64 characters.
[[noreturn]] void ThrowWithPlace(const std::exception& error, const TRowPlace& place, const TField& field,
                                 const TFormatSettings& formats);

// "date", "number", "text", ... : what a column holds, in a person's words.
std::string ColumnKindText(const TField& field);

}  // namespace brevan
