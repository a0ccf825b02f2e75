/*
 * Builds the messages of EFieldValueError. The exception's own message names the row by its
 * number, and Text puts a caller's place there instead. Both show the value cut to 64 characters.
 */
#include "XALDAC/FieldValueError.h"

#include "rtl/StrUtils.h"

namespace brevan {

namespace {

constexpr size_t kMaxValueChars = 64;

std::string CutValue(std::string value) {
    // A value over the limit keeps its first 64 characters plus "...", so 67 in all.
    if (Utf8Length(value) > kMaxValueChars) {
        value.resize(Utf8Offset(value, kMaxValueChars));
        value += "...";
    }
    return value;
}

}  // namespace

// The base class is built before the members, so heading and value are still whole when the
// message reads them and are only moved afterwards.
EFieldValueError::EFieldValueError(std::string heading, std::string column, std::string kind, std::string value,
                                   std::string problem, std::int64_t row)
    : EDatabaseError(heading + ": row " + std::to_string(row) + ", column " + column + " (" + kind + "): \"" +
                     CutValue(value) + "\" " + problem),
      FHeading(std::move(heading)), FColumn(std::move(column)), FKind(std::move(kind)),
      FValue(CutValue(std::move(value))), FProblem(std::move(problem)), FRow(row) {}

std::string EFieldValueError::Text(const std::string& place) const {
    return FHeading + ": " + place + ", column " + FColumn + " (" + FKind + "): \"" + FValue + "\" " + FProblem;
}

}  // namespace brevan
