/*
 * Tests PlaceWindow, which chooses a window's geometry from its designed geometry, an optional
 * stored place and the screen. With no stored place the window is centred. A stored place is
 * ignored when the screen width differs, and otherwise pulled back inside the work area. The tests
 * also cover saving and loading a place as a settings section.
 */
#include "app/WindowPlace.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace brevan {

namespace {
// Screen 1920x1080 with a work area of 1920x1040; TRect fields are left, top, width and height.
const TScreenInfo kScreen{1920, 1080, TRect{0, 0, 1920, 1040}};
// The designed geometry is what a run gets when no usable stored place exists.
const TWindowGeometry kDesigned{TRect{10, 20, 800, 600}, TWindowState::Normal};
}  // namespace

TEST(WindowPlace, WithoutAStoredPlaceTheWindowIsCentred) {
    // Centring uses the full screen, not the work area: (1920-800)/2 = 560 and (1080-600)/2 = 240.
    EXPECT_EQ(PlaceWindow(kDesigned, std::nullopt, kScreen).Bounds, (TRect{560, 240, 800, 600}));
    TWindowGeometry odd{TRect{0, 0, 801, 601}, TWindowState::Normal};
    // Odd sizes round down: (1920-801)/2 = 559.5 gives 559, and (1080-601)/2 gives 239.
    EXPECT_EQ(PlaceWindow(odd, std::nullopt, kScreen).Bounds, (TRect{559, 239, 801, 601}));
    // With a fourth rectangle the window is centred in it instead: 100+(1000-800)/2 = 200 on both
    // axes.
    EXPECT_EQ(PlaceWindow(kDesigned, std::nullopt, kScreen, TRect{100, 100, 1000, 800}).Bounds,
              (TRect{200, 200, 800, 600}));
}

TEST(WindowPlace, StoredPlacesFromAnotherScreenAreIgnored) {
    // Stored fields in order: screen width, screen height, window state, width, height, left and
    // top.
    TStoredWindowPlace other{1280, 1024, 1, 700, 500, 30, 40};
    EXPECT_EQ(PlaceWindow(kDesigned, other, kScreen), kDesigned);
    TStoredWindowPlace sameWidth{1920, 1024, 1, 700, 500, 30, 40};
    // A height of 1024 against the screen's 1080 does not discard the place, because only the
    // width differs in the ignored case.
    EXPECT_EQ(PlaceWindow(kDesigned, sameWidth, kScreen).Bounds, (TRect{30, 40, 700, 500}));
}

TEST(WindowPlace, StoredPlacesComeBackInsideTheWorkArea) {
    struct Case { TStoredWindowPlace stored; TWindowGeometry expected; };
    // The cases show the adjustments. Places at -50,-10 and at 1500,800 (whose 700x500 window runs
    // past the work area) both come back at 0,0. A 2500x1200 window shrinks to the 1920x1040 work
    // area. State 2 is minimized with the stored bounds. State 3 is maximized with the designed
    // bounds. The unknown state 9 falls back to normal.
    const Case cases[] = {
        {{1920, 1080, 1, 700, 500, -50, -10}, {TRect{0, 0, 700, 500}, TWindowState::Normal}},
        {{1920, 1080, 1, 700, 500, 1500, 800}, {TRect{0, 0, 700, 500}, TWindowState::Normal}},
        {{1920, 1080, 1, 2500, 1200, 10, 10}, {TRect{0, 0, 1920, 1040}, TWindowState::Normal}},
        {{1920, 1080, 2, 700, 500, 10, 10}, {TRect{10, 10, 700, 500}, TWindowState::Minimized}},
        {{1920, 1080, 3, 700, 500, 10, 10}, {kDesigned.Bounds, TWindowState::Maximized}},
        {{1920, 1080, 9, 700, 500, 10, 10}, {TRect{10, 10, 700, 500}, TWindowState::Normal}},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceWindow(kDesigned, c.stored, kScreen), c.expected);
    TScreenInfo withTaskbarLeft{1920, 1080, TRect{64, 0, 1856, 1080}};
    // A work area starting at x=64 moves a window at x=10 to 64 and keeps its top of 10.
    EXPECT_EQ(FitToWorkArea(TRect{10, 10, 500, 500}, withTaskbarLeft.WorkArea), (TRect{64, 10, 500, 500}));
}

TEST(WindowPlace, SavedPlaceReadsBack) {
    test::TempDir dir;
    std::string file = dir.File("etl.ini");
    TWindowGeometry window{TRect{30, 40, 700, 500}, TWindowState::Maximized};
    // The section is "FORM_" plus the name, and the screen height saved is the full 1080, not the
    // work area's.
    SaveWindowPlace(CaptureWindowPlace(window, kScreen), "MAIN", file);
    auto stored = LoadWindowPlace("MAIN", file);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ScrWidth, 1920);
    EXPECT_EQ(stored->WindowState, 3);
    EXPECT_EQ(stored->Left, 30);
    EXPECT_EQ(stored->Height, 500);
    // A name with no stored section loads as empty, not as zeros.
    EXPECT_FALSE(LoadWindowPlace("OTHER", file));
    EXPECT_NE(test::TempDir::Read(file).find("[FORM_MAIN]\nScrWidth=1920\nScrHeight=1080\nWindowState=3\n"),
              std::string::npos);
}

}  // namespace brevan
