// A script block as hosts hand it to the engine: a whole program, or
// statements that become the body of one.
#pragma once

#include <string>
#include <string_view>

namespace brevan::pascal {

// The program text of a block. A block whose first word is "program" (any
// letter case; blanks before it skipped, the word made of characters above
// code 33 and ending before the block's last character) is a program as it
// is; any other block becomes "program Script; begin " + block + "; end.".
// A UTF-8 byte-order mark in front is dropped first.
std::string WrapScriptBlock(std::string_view block);

// The name of a program text as hosts show it in messages: the text before
// its first ';' with every "program " (any letter case) removed, trimmed;
// "Script" for a wrapped block.
std::string ScriptProgramName(std::string_view program);

}  // namespace brevan::pascal
