// The one status line a run may keep at the foot of a terminal: written on
// standard error without a line end, replaced in place, and cleared before
// any other line goes to standard error so that the two never mix.
// Standard error belongs to the process, so this line does too.
#pragma once

#include <string_view>

namespace brevan {

// Whether standard error is a terminal that can redraw a line in place
// (not a pipe, a file, cron's mail or TERM=dumb).
bool StderrTakesStatusLine();
// Replaces the status line by text, cut to the terminal's width.
void ShowStatusLine(std::string_view text);
// Removes the status line, if one is shown.
void ClearStatusLine();

}  // namespace brevan
