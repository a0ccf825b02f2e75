// The stores a run selects (SELECTED_STORES), read strictly: the value goes
// into SQL, so only store codes may pass.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brevan {

// The codes of a SELECTED_STORES value: a comma list of quoted codes ('001',
// 'O''Brien', '1,2': a doubled quote is one, a comma inside quotes stays in
// its code) or bare codes of letters, digits, "_" and "-" (a shell strips the
// quotes of '001','002'). Blanks around items are ignored; a blank value
// selects none (every store). Anything else raises, naming where the value
// came from and the value.
std::vector<std::string> ParseSelectedStores(std::string_view value, std::string_view source);

// The codes as SQL text: '001','002' (quotes inside doubled).
std::string SelectedStoresText(const std::vector<std::string>& codes);

}  // namespace brevan
