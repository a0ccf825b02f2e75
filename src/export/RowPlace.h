// Where a value stands, for the errors a person reads: the dataset, the row
// (counted from 1 within the dataset; a detail's within its master row, with
// the master's row named too), the column and the value.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "XALDAC/Field.h"

namespace brevan {

struct TRowPlace {
    // What the rows come from: "dataset VENDAS", "the grouping statement".
    std::string Source;
    // The row, from 1; 0 when the rows are not counted.
    std::int64_t Row = 0;
    const TRowPlace* Master = nullptr;

    // The rows of a script dataset.
    static TRowPlace OfDataSet(const std::string& tableName, const TRowPlace* master = nullptr) {
        return {"dataset " + tableName, 0, master};
    }
    // "dataset ITENS, row 2 (in dataset VENDAS, row 1)".
    std::string Text() const;
};

// Raises the error again with its place added: `Invalid data conversion:
// dataset VENDAS, row 3, column DATA: "2026-13-01" is not a valid date
// (expected yyyy-mm-dd)`. The value is cut to 64 characters; the expected
// forms are those the field's dataset reads (ISO, then the run's formats).
[[noreturn]] void ThrowWithPlace(const std::exception& error, const TRowPlace& place, const TField& field);

// "date", "number", "text", ... : what a column holds, in a person's words.
std::string ColumnKindText(const TField& field);

// First, Next and Last of the rows of place: a value that a row being read
// cannot hold (EFieldValueError) is reported at place, with that row:
// "Invalid date: dataset VENDAS, row 2, column sale_date (date): "2026-13-45"
// is not a valid date (expected yyyy-mm-dd)".
void FirstRow(TDataSet& dataSet, const TRowPlace& place);
void NextRow(TDataSet& dataSet, const TRowPlace& place);
void LastRow(TDataSet& dataSet, const TRowPlace& place);

}  // namespace brevan
