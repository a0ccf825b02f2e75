/*
 * Turns a host's script block into a full program text and gives the program name shown in
 * messages.
 */
#include "pascal/ScriptBlock.h"

#include "rtl/StrUtils.h"

namespace brevan::pascal {

std::string WrapScriptBlock(std::string_view block) {
    if (block.substr(0, 3) == "\xEF\xBB\xBF") block.remove_prefix(3);
    size_t start = 0;
    while (start < block.size() && block[start] == ' ') ++start;
    size_t end = start;
    while (end + 1 < block.size() && static_cast<unsigned char>(block[end]) > 33) ++end;
    if (SameText(block.substr(start, end - start), "program")) return std::string(block);
    return "program Script; begin " + std::string(block) + "; end.";
}

std::string ScriptProgramName(std::string_view program) {
    // With no ';', find gives npos and the whole text is used.
    std::string head(program.substr(0, program.find(';')));
    return Trim(StringReplace(head, "program ", "", true, true));
}

}  // namespace brevan::pascal
