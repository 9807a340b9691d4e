#pragma once

// Design coordinates of the main window (1127 x 740): the background's caption bar ends at
// 55, its footer starts at 718, and the corner marks of the mouse stage frame
// (437, 171)-(837, 571).

#include "platform/gfx/Geometry.h"

#include <array>

namespace zelkor9::MainLayout {

// A design rectangle by corner and size.
struct Box {
    int x;
    int y;
    int width;
    int height;
};

inline constexpr Box kStage{437, 171, 400, 400};
inline constexpr int kStageCentreX = kStage.x + kStage.width / 2;

// The right-hand column of page headers; a page opens right under its header and pushes
// the headers below it down by its height.
inline constexpr int kColumnX = 846;
inline constexpr int kColumnTop = 89;
inline constexpr int kColumnWidth = 262;
inline constexpr int kHeaderHeight = 25;
inline constexpr int kHeaderPitch = 30;

// Page heights by column position (3001, 3002, 3004, 3011, 3012, 3003, 3014, 3013).
inline constexpr std::array<int, 8> kPageHeights{196, 80, 100, 36, 36, 164, 76, 36};

// Panel boxes of the left column, framed always.
inline constexpr std::array<Box, 4> kLeftBoxes{{
    {16, 89, 413, 284},  // button functions
    {16, 378, 230, 43},  // macros
    {16, 451, 230, 82},  // profiles
    {16, 563, 230, 144}, // power
}};

// Button function rows: two columns of eight, each a number badge and a combo.
inline constexpr int kComboTop = 101;
inline constexpr int kComboPitch = 33;
inline constexpr std::array<int, 2> kBadgeX{24, 228};
inline constexpr int kComboWidth = 170;
inline constexpr int kComboHeight = 25;
inline constexpr int kBadgeSize = 18;

// Where the number badges of buttons 1 to 7 sit on the top view (relative to the stage).
inline constexpr std::array<Point, 7> kTopBadges{{
    {118, 52},  // left button
    {264, 52},  // right button
    {222, 80},  // wheel
    {92, 92},   // forward
    {92, 126},  // back
    {220, 134}, // DPI up
    {220, 158}, // DPI down
}};

// The side view with buttons 8 to 16, left of the stage below the button box, and the
// centres of its 3 x 3 keys in image pixels (400 x 400).
inline constexpr Box kSideView{246, 384, 190, 190};
inline constexpr int kSideImage = 400;
inline constexpr std::array<int, 3> kSideKeyX{160, 201, 243};
inline constexpr std::array<int, 3> kSideKeyY{197, 224, 251};
inline constexpr int kSideBadgeSize = 14;

// Profile tabs under the stage, centred on it.
inline constexpr int kTabTop = 590;
inline constexpr int kTabWidth = 76;
inline constexpr int kTabHeight = 30;
inline constexpr int kTabGap = 4;

} // namespace zelkor9::MainLayout
