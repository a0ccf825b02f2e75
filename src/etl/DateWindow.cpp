/*
 * Builds the run's date window from the DATAINI and DATAFIM parameters laid over the stored
 * window, moves a finished window forward, and formats windows as text.
 */
#include "etl/DateWindow.h"

#include <algorithm>
#include <cmath>

#include "app/Settings.h"
#include "rtl/Exception.h"
#include "rtl/FormatDateTime.h"
#include "rtl/FormatSettings.h"

namespace brevan {

namespace {

TDateTime ParamDay(const std::string& name, const std::string& value) {
    double day = 0;
    if (!TryWindowDayParam(value, day))
        throw Exception("The parameter " + name + " \"" + value +
                        "\" is not a day of a date window: write it as yyyy-mm-dd (1899-12-31 to 9999-12-31) or as "
                        "a day number");
    // Any fraction of the parsed day is dropped, so the window's ends are whole days.
    return std::trunc(day);
}

}  // namespace

std::optional<TDateWindow> WindowGivenByParams(const std::vector<std::pair<std::string, std::string>>& params,
                                               TDateWindow stored) {
    TDateWindow window = stored;
    bool given = false;
    for (const auto& [name, value] : params) {
        // Names are compared exactly, and a later entry with the same name overrides an earlier
        // one.
        if (name == "DATAINI") window.Ini = ParamDay(name, value);
        else if (name == "DATAFIM") window.Fim = ParamDay(name, value);
        else continue;
        given = true;
    }
    if (!given) return std::nullopt;
    // Checked after merging with the stored window, so a DATAINI given alone that falls after the
    // stored DATAFIM also raises.
    if (window.Fim < window.Ini)
        throw Exception("The date window given on the command line ends before it starts (DATAINI " +
                        DayISOText(window.Ini) + ", DATAFIM " + DayISOText(window.Fim) + ")");
    return window;
}

TDateWindow NextWindow(TDateWindow done, TDateTime today) {
    // Rounded so that a floating difference a hair under a whole day keeps its length; 46023 to
    // 46029 gives 6.
    const double length = std::round(done.Fim - done.Ini);
    // With today 46100, 46023 to 46029 becomes 46030 to 46036. With today 46027.5, it becomes
    // 46027 to 46033.
    const TDateTime ini = std::min(done.Fim + 1, std::trunc(today));
    return {ini, ini + length};
}

std::string DayNumberText(TDateTime day) { return std::to_string(static_cast<long long>(day)); }

std::string DayISOText(TDateTime day) { return FormatDateTime("yyyy-mm-dd", day, CFormatSettings()); }

std::string WindowText(TDateWindow window) {
    return DayNumberText(window.Ini) + " - " + DayNumberText(window.Fim) + " (" + DayISOText(window.Ini) + " to " +
           DayISOText(window.Fim) + ")";
}

}  // namespace brevan
