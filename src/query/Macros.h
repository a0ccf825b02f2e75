// DEFINE macros of a script: each <DEFINE><NAME>X</NAME>body</DEFINE> is cut
// out of the text in turn, first to last, and every #X left in the text (any
// letter case, not part of a longer name) becomes its body. Later DEFINEs
// are still in the text then, so a body may use a macro defined before or
// after it.
#pragma once

#include <cstddef>
#include <string>

namespace brevan {

// The most bytes a script's text may grow to by its macros: bodies that use
// other macros several times grow it geometrically.
inline constexpr size_t kMaxExpandedScriptBytes = size_t{64} * 1024 * 1024;

// Expands every DEFINE of text in place. Before a macro is replaced, the size
// it would give the text is computed; one that would take the text past
// limit raises an error naming the macro and that size, and nothing of that
// size is built. A DEFINE without a NAME raises "Erro on Define name".
void ExpandMacros(std::string& text, size_t limit = kMaxExpandedScriptBytes);

}  // namespace brevan
