// Size limits and placement of the main window's controls, as pure functions of
// the window's outer size (frame, title and menu bar included) and the raster size.
#pragma once

#include <QRect>
#include <QSize>
#include <optional>

namespace mz {

// The window is never smaller than this.
inline constexpr int kMinFormWidth = 200;
inline constexpr int kMinFormHeight = 220;
// Room beside and below the view for the buttons, scroll bars and progress bar.
inline constexpr int kSpareWidth = 110;
inline constexpr int kSpareHeight = 80;
// Buttons stand this far left of the right edge, the progress bar this far
// above the bottom edge and this much narrower than the window.
inline constexpr int kButtonsFromRight = 87;
inline constexpr int kProgressFromBottom = 57;
inline constexpr int kProgressNarrower = 10;

// One run of the resize handler: the size the window must be changed to (width
// is corrected before height, one correction per run), or nothing when the size
// is right and the window is to be laid out.
std::optional<QSize> FormResize(QSize outer, int rasterWidth, int rasterHeight);

// The size that repeated runs of FormResize settle on.
QSize SettledFormSize(QSize outer, int rasterWidth, int rasterHeight);

// The limits that FormResize enforces, for the window manager to apply while
// the user drags: 200 × 220 at least, at most the raster plus the spare room
// (but never below the minimum).
QSize MinimumFormSize();
QSize MaximumFormSize(int rasterWidth, int rasterHeight);

// Geometry of every control after a layout, in the coordinates of the area
// below the menu bar.
struct ViewLayout {
    QRect image;         // Image1 and its bitmap
    QRect scrollBar1;    // horizontal, below the view
    QRect scrollBar2;    // vertical, right of the view
    int buttonLeft = 0;  // left edge of the five command buttons
    QRect progressBar;
    int scrollMax1 = 0;
    int scrollMax2 = 0;
    bool scrollVisible1 = false;
    bool scrollVisible2 = false;
};

// Places the view, scroll bars, buttons and progress bar for the outer size.
ViewLayout LayOutView(QSize outer, int rasterWidth, int rasterHeight);

// Design sizes of the controls that the layout does not change.
inline constexpr int kButtonWidth = 75;
inline constexpr int kButtonHeight = 25;
inline constexpr int kButtonSpacing = 32;  // tops 0, 32, 64, 96, 128
inline constexpr int kScrollBarThickness = 16;
inline constexpr int kProgressHeight = 8;

}  // namespace mz
