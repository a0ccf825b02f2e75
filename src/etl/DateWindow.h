// The date window a run exports: the stored one, or one given on the command
// line, and where the stored one moves after a successful run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rtl/DateTime.h"

namespace brevan {

struct TDateWindow {
    TDateTime Ini = 0, Fim = 0;  // whole days, both exported
};

// The window DATAINI / DATAFIM of the command line give (NAME=VALUE entries,
// names in upper case), each yyyy-mm-dd or a day number; the one not given
// comes from the stored window. None when neither is given. Raises, naming
// the parameter and its value, for a value that is not such a day, and for a
// window that ends before it starts.
std::optional<TDateWindow> WindowGivenByParams(const std::vector<std::pair<std::string, std::string>>& params,
                                               TDateWindow stored);

// The window after `done` was exported: the same length, starting the day
// after it, but never after today, so that a window holding today exports
// the rest of today next time.
TDateWindow NextWindow(TDateWindow done, TDateTime today);

// "46023 - 46029 (2026-01-01 to 2026-01-07)"
std::string WindowText(TDateWindow window);
// "2026-01-01"
std::string DayISOText(TDateTime day);
// "46023": a day as the settings store it.
std::string DayNumberText(TDateTime day);

}  // namespace brevan
