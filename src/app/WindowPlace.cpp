/*
 * Converts a window's geometry to and from the seven integers of a FORM_ settings section, and
 * decides where a window opens. PlaceWindow centres the window when nothing is stored. Otherwise
 * it takes the stored state and bounds, and FitToWorkArea pulls the bounds onto the work area by
 * running FitAxis once per axis.
 */
#include "app/WindowPlace.h"

#include "app/Settings.h"
#include "app/SettingsKeys.h"

namespace brevan {

namespace {

std::string SectionName(std::string_view name) { return std::string(settings::FormSectionPrefix) + std::string(name); }

TRect CentredOn(const TRect& window, const TRect& area) {
    TRect r = window;
    // Half the spare room goes on each side. An 800 by 600 window on a 1920 by 1080 area at 0,0
    // gets Left 560 and Top 240. A window larger than the area starts before it.
    r.Left = area.Left + (area.Width - window.Width) / 2;
    r.Top = area.Top + (area.Height - window.Height) / 2;
    return r;
}

// One axis of FitToWorkArea: start and length against the area's start and end.
void FitAxis(int& start, int& length, int areaStart, int areaEnd) {
    if (start < 0) start = 0;
    if (start < areaStart) start = areaStart;
    // A window that runs past the far edge moves back to the area's start, and its length is cut
    // only if it still overflows. On 0 to 1920, start 1500 with length 800 becomes start 0; length
    // 2500 becomes 1920.
    if (start + length > areaEnd) {
        start = areaStart;
        if (start + length > areaEnd) length = areaEnd - areaStart;
    }
}

}  // namespace

TStoredWindowPlace CaptureWindowPlace(const TWindowGeometry& window, const TScreenInfo& screen) {
    return TStoredWindowPlace{screen.Width,         screen.Height,        static_cast<int>(window.State),
                              window.Bounds.Width,  window.Bounds.Height, window.Bounds.Left,
                              window.Bounds.Top};
}

TRect FitToWorkArea(TRect bounds, const TRect& workArea) {
    FitAxis(bounds.Left, bounds.Width, workArea.Left, workArea.Right());
    FitAxis(bounds.Top, bounds.Height, workArea.Top, workArea.Bottom());
    return bounds;
}

TWindowGeometry PlaceWindow(const TWindowGeometry& designed, const std::optional<TStoredWindowPlace>& stored,
                            const TScreenInfo& screen, const std::optional<TRect>& parent) {
    TWindowGeometry result = designed;
    if (!stored) {
        result.Bounds = CentredOn(designed.Bounds, parent.value_or(TRect{0, 0, screen.Width, screen.Height}));
        return result;
    }
    // One matching dimension of the screen is enough to trust the stored place.
    if (stored->ScrWidth != screen.Width && stored->ScrHeight != screen.Height) return result;
    // A stored state outside 1 to 3, such as the 0 a missing key reads as, keeps the designed
    // state.
    if (stored->WindowState >= 1 && stored->WindowState <= 3) {
        result.State = static_cast<TWindowState>(stored->WindowState);
    }
    // A maximized window keeps its designed bounds; only the other states take the stored ones.
    if (result.State != TWindowState::Maximized) {
        TRect bounds{stored->Left, stored->Top, stored->Width, stored->Height};
        result.Bounds = FitToWorkArea(bounds, screen.WorkArea);
    }
    return result;
}

void SaveWindowPlace(const TStoredWindowPlace& place, std::string_view name, const std::string& file) {
    WriteSettings(TSettingKind::Integer, SectionName(name), file,
                  {{settings::KeyScrWidth, std::int64_t{place.ScrWidth}},
                   {settings::KeyScrHeight, std::int64_t{place.ScrHeight}},
                   {settings::KeyWindowState, std::int64_t{place.WindowState}},
                   {settings::KeyWidth, std::int64_t{place.Width}},
                   {settings::KeyFormHeight, std::int64_t{place.Height}},
                   {settings::KeyLeft, std::int64_t{place.Left}},
                   {settings::KeyTop, std::int64_t{place.Top}}});
}

std::optional<TStoredWindowPlace> LoadWindowPlace(std::string_view name, const std::string& file) {
    std::string section = SectionName(name);
    if (!SettingsSectionExists(section, file)) return std::nullopt;
    // Each key missing from an existing section reads as 0.
    auto read = [&](const char* key) { return static_cast<int>(ReadIntegerSetting(section, key, "0", file)); };
    return TStoredWindowPlace{read(settings::KeyScrWidth), read(settings::KeyScrHeight),
                              read(settings::KeyWindowState), read(settings::KeyWidth),
                              read(settings::KeyFormHeight), read(settings::KeyLeft), read(settings::KeyTop)};
}

}  // namespace brevan
