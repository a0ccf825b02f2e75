// Window size and place, kept in the settings section "FORM_" + a name. The
// rules are pure functions over rectangles so that they can be checked
// without a window; the main window applies their result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brevan {

struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool operator==(const TRect&) const = default;
};

enum class TWindowState { Normal = 1, Minimized = 2, Maximized = 3 };

struct TWindowGeometry {
    TRect Bounds;
    TWindowState State = TWindowState::Normal;
    bool operator==(const TWindowGeometry&) const = default;
};

struct TScreenInfo {
    int Width = 0;
    int Height = 0;
    TRect WorkArea;
};

// What the settings section holds; a missing key reads as 0.
struct TStoredWindowPlace {
    int ScrWidth = 0;
    int ScrHeight = 0;
    int WindowState = 0;
    int Width = 0;
    int Height = 0;
    int Left = 0;
    int Top = 0;
};

TStoredWindowPlace CaptureWindowPlace(const TWindowGeometry& window, const TScreenInfo& screen);

// Where a window designed as `designed` goes, given what was stored (none when
// the section is missing), the screen and, for a dialog, its parent's bounds.
TWindowGeometry PlaceWindow(const TWindowGeometry& designed, const std::optional<TStoredWindowPlace>& stored,
                            const TScreenInfo& screen, const std::optional<TRect>& parent = std::nullopt);

// Moves bounds onto the work area (negative or outside edges come inside;
// a window wider or taller than the work area is cut to it).
TRect FitToWorkArea(TRect bounds, const TRect& workArea);

void SaveWindowPlace(const TStoredWindowPlace& place, std::string_view name, const std::string& file = "");
std::optional<TStoredWindowPlace> LoadWindowPlace(std::string_view name, const std::string& file = "");

}  // namespace brevan
