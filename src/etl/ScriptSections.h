// A careful reading of a script's section names, so that a typo (<DATASTE>,
// <NAM>, <SLQ>, a misspelt CONFIG key) is said instead of skipped in silence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brevan {

// One line per section name the script's reader would skip: at the top
// level, inside a DATASET, and among the CONFIG keys (the writers' keys and
// the blocks named like the script's datasets). CONFIG keys are not checked
// when a top-level block or a DEFINE could make datasets of names unknown
// here.
std::vector<std::string> UnknownSectionNames(std::string_view definition);

// The names of the DATASET sections, in upper case, in order.
std::vector<std::string> DataSetNames(std::string_view definition);

}  // namespace brevan
