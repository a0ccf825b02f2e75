// A value in the data that a row cannot hold: a date out of range or text
// in a date column that is no date. Raised where the row is read, naming the
// row (counted from 1 in the rows of this execution), the column and the
// value as the database holds it; a reader that knows where the rows come
// from (a writer's dataset, the grouping statement) names that too (Text).
#pragma once

#include <cstdint>
#include <string>

#include "rtl/Exception.h"

namespace brevan {

class EFieldValueError : public EDatabaseError {
public:
    // heading: "Invalid date"; kind: "date", "time", "date and time";
    // problem: what is wrong with the value ("is not a valid date (expected yyyy-mm-dd)").
    EFieldValueError(std::string heading, std::string column, std::string kind, std::string value,
                     std::string problem, std::int64_t row);

    // The message with place for the row ("dataset T, row 2"): "Invalid date:
    // dataset T, row 2, column d (date): "garbage" is not a valid date
    // (expected yyyy-mm-dd)". The error's own message has "row 2" there.
    std::string Text(const std::string& place) const;

    std::int64_t Row() const { return FRow; }
    const std::string& Column() const { return FColumn; }

private:
    // FValue: the value as the database holds it, cut to 64 characters.
    std::string FHeading, FColumn, FKind, FValue, FProblem;
    std::int64_t FRow;
};

}  // namespace brevan
