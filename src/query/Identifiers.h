// Names that the system pastes into SQL text: temporary table names, column
// names of temporary tables. They are checked to be identifiers and replaced
// as whole identifiers only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brevan {

// A letter or "_", then letters, digits, "_" or "$".
bool IsSQLIdentifier(std::string_view name);

// Every occurrence of the identifier oldName (letter case ignored) that is a
// whole identifier of text, not part of a longer one, becomes newName.
std::string ReplaceIdentifier(std::string_view text, std::string_view oldName, std::string_view newName);
// How many occurrences ReplaceIdentifier would replace (0 for an empty name).
size_t CountIdentifier(std::string_view text, std::string_view name);

}  // namespace brevan
