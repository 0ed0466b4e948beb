/*
 * Checks the two thinning filters by running them on small rasters and comparing the pixels, the
 * run counter and the progress values with hand-worked results. Solid rectangles go in through
 * rasterWithRect and come back through solidStrokeRect, so an expected result is just another
 * Rect, or empty when the stroke is gone. Shapes that are not rectangles, and strokes touching the
 * border, are written as text pictures instead. ThinOneSide peels one side a run, chosen by a
 * counter it advances itself, while ThinAllSides peels all four sides in one call and takes no
 * counter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "filters/filters.h"
#include "grid_pictures.h"
#include "reference_filters.h"

namespace mz {
namespace {

using test::gridFromPicture;
using test::pictureOf;
using test::RecordingProgress;
using Picture = std::vector<std::string>;

// Column and row of the top-left pixel, then the size in pixels, so {4, 4, 8, 8} covers columns
// and rows 4 to 11. EXPECT_EQ needs the equality operator, also for optional values of this type.
struct Rect {
    std::int32_t x, y, w, h;
    bool operator==(const Rect&) const = default;
};

// The grid is indexed column first. The rectangle is not clipped, so it must lie inside width and
// height.
PixelGrid rasterWithRect(std::int32_t width, std::int32_t height, Rect r) {
    PixelGrid grid(width, height);
    grid.fill(kBackground);
    for (std::int32_t x = r.x; x < r.x + r.w; ++x)
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) grid[x][y] = kStroke;
    return grid;
}

// The bounding box of the stroke pixels, when it is filled solid.
std::optional<Rect> solidStrokeRect(const PixelGrid& grid) {
    // The minima start one past the last column and row and the maxima at -1, so the first stroke
    // pixel found replaces all four.
    std::int32_t x0 = grid.width(), y0 = grid.height(), x1 = -1, y1 = -1, count = 0;
    for (std::int32_t x = 0; x < grid.width(); ++x)
        for (std::int32_t y = 0; y < grid.height(); ++y)
            if (grid[x][y] == kStroke) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                ++count;
            }
    // Without this exit an empty raster would give a box built from the start values, with a
    // negative or zero size.
    if (count == 0) return std::nullopt;
    // Both corners are inclusive, hence the + 1: columns 4 to 11 are 8 wide.
    const Rect box{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    // A stroke with a hole or a missing corner has fewer pixels than its box: an L of 5 pixels in
    // a 3 x 3 box gives 5 against 9. The failure is only recorded and the box still returned,
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(count, box.w * box.h) << "stroke pixels do not form a solid rectangle";
    return box;
}

// ---- Thinning ("Štíhlení") -------------------------------------------------

TEST(ThinOneSide, SidesCycleBottomRightTopLeftAcrossRuns) {
    PixelGrid grid = rasterWithRect(16, 16, {4, 4, 8, 8});
    std::int32_t count = 0;
    Progress progress;
    // Counts 0 to 3 take one row or column off the bottom, right, top and left. Counts 4 and 5
    // start the cycle again: height 6 to 5, then width 6 to 5. The raster is carried from run to
    // run, so each entry builds on the one before.
    const Rect afterRun[] = {{4, 4, 8, 7}, {4, 4, 7, 7}, {4, 5, 7, 6}, {5, 5, 6, 6}, {5, 5, 6, 5}, {5, 5, 5, 5}};
    for (const Rect& expected : afterRun) {
        // ThinOneSide changes count through the reference, so the value the run began with has to
        // be saved first.
        const std::int32_t before = count;
        ThinOneSide(grid, count, progress);
        EXPECT_EQ(count, before + 1);
        EXPECT_EQ(solidStrokeRect(grid), expected) << "run with count " << before;
    }
}

struct OneSideCase {
    const char* name;
    Rect stroke;
    std::optional<Rect> after[4];  // for count 0 (bottom), 1 (right), 2 (top), 3 (left)
};
// gtest finds this overload by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const OneSideCase& c, std::ostream* os) { *os << c.name; }

class ThinOneSideShapes : public ::testing::TestWithParam<OneSideCase> {};

TEST_P(ThinOneSideShapes, ForEachSide) {
    const OneSideCase& c = GetParam();
    // Eight counts go twice round the four sides, so counts 4 to 7 must repeat the results of 0 to
    // 3. The raster is built anew for each count to keep the runs independent.
    for (std::int32_t k = 0; k < 8; ++k) {
        PixelGrid grid = rasterWithRect(12, 11, c.stroke);
        std::int32_t count = k;
        Progress progress;
        ThinOneSide(grid, count, progress);
        EXPECT_EQ(solidStrokeRect(grid), c.after[k % 4]) << "count " << k;
    }
}

// Equals what solidStrokeRect returns when no stroke pixel is left.
constexpr std::optional<Rect> kGone = std::nullopt;

// A stroke one pixel thick vanishes whichever side is due. A bar two high also vanishes in a
// single bottom or top run, as the peel leaves one row and that row goes too, while a right or
// left run only shortens it from 8 to 7. The lambda turns the names into test names, so they must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThinOneSideShapes,
    ::testing::Values(
        OneSideCase{"Rect4x3", {2, 3, 4, 3}, {Rect{2, 3, 4, 2}, Rect{2, 3, 3, 3}, Rect{2, 4, 4, 2}, Rect{3, 3, 3, 3}}},
        OneSideCase{
            "Square3x3", {4, 4, 3, 3}, {Rect{4, 4, 3, 2}, Rect{4, 4, 2, 3}, Rect{4, 5, 3, 2}, Rect{5, 4, 2, 3}}},
        OneSideCase{"HorizontalLine", {2, 5, 8, 1}, {kGone, kGone, kGone, kGone}},
        OneSideCase{"VerticalLine", {5, 2, 1, 7}, {kGone, kGone, kGone, kGone}},
        OneSideCase{"IsolatedPixel", {5, 5, 1, 1}, {kGone, kGone, kGone, kGone}},
        OneSideCase{"HorizontalBarTwoHigh", {2, 5, 8, 2}, {kGone, Rect{2, 5, 7, 2}, kGone, Rect{3, 5, 7, 2}}},
        OneSideCase{"VerticalBarTwoWide", {5, 2, 2, 7}, {Rect{5, 2, 2, 6}, kGone, Rect{5, 3, 2, 6}, kGone}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each string is one row, top row first, and count is the value before the run.
struct PictureCase {
    const char* name;
    std::int32_t count;
    Picture before;
    Picture after;
};
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class ThinOneSidePictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ThinOneSidePictures, OneRun) {
    PixelGrid grid = gridFromPicture(GetParam().before);
    std::int32_t count = GetParam().count;
    Progress progress;
    ThinOneSide(grid, count, progress);
    EXPECT_EQ(pictureOf(grid), GetParam().after);
}

// The frame rules: left column looks above, right column below, top row left,
// bottom row right, all in the raster as the run found it; corners stay.
const Picture kFrameBefore = {"##.###", ".....#", "#....#", "#.....", "###.##"};
// In the top row (3, 0) goes because (2, 0) is background, but (4, 0) stays because (3, 0) was
// still stroke when the run began. Likewise (0, 2) goes and (0, 3) stays on the left, (5, 2) goes
// and (5, 1) stays on the right, and (2, 4) goes and (1, 4) stays at the bottom.
const Picture kFrameAfter = {"##..##", ".....#", "......", "#.....", "##..##"};

// The four frame cases share one result because the frame step does not depend on which side is
// due. With two columns, (1, 1) goes for the background below it and (0, 3) for the background
// above it, while (0, 1) and (1, 3) stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThinOneSidePictures,
    ::testing::Values(PictureCase{"FrameBottom", 0, kFrameBefore, kFrameAfter},
                      PictureCase{"FrameRight", 1, kFrameBefore, kFrameAfter},
                      PictureCase{"FrameTop", 2, kFrameBefore, kFrameAfter},
                      PictureCase{"FrameLeft", 3, kFrameBefore, kFrameAfter},
                      PictureCase{"CornersStay", 0, {"#.#", "...", "#.#"}, {"#.#", "...", "#.#"}},
                      // The erosion and the horizontal clean-up see column 0 as the run found
                      // it, although the frame step has already cleared (0, 2).
                      PictureCase{"InteriorReadsTheFrameAsFound",
                                  3,
                                  {".....", ".....", "###..", "###..", "....."},
                                  {".....", ".....", ".##..", "###..", "....."}},
                      // The vertical clean-up sees row 0 after the frame step cleared (1, 0).
                      PictureCase{"VerticalCleanUpReadsTheNewTopRow",
                                  2,
                                  {".###..", ".###..", "......", "......"},
                                  {"..##..", "..##..", "......", "......"}},
                      PictureCase{
                          "TwoColumnsOnlyTheFrame", 0, {"##", "##", "..", "##", "##"}, {"##", "#.", "..", ".#", "##"}},
                      PictureCase{"TwoRowsOnlyTheFrame", 1, {"###.##", "##.###"}, {"###..#", "#..###"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The exception comes after pixels have changed, so a caller that catches it holds a modified
// raster with an unadvanced count. In the one-column case (0, 2) has stroke above but background
// below and is cleared, which the left column's rule would not do.
TEST(ThinOneSide, FailsUnderTwoColumnsAfterTheFrameStepAndKeepsTheCount) {
    struct Case {
        Picture before;
        Picture after;
    };
    // One column is both the left and the right column: the right rule (below) decides.
    for (const Case& c : {Case{{"#", "#", "#", ".", "#"}, {"#", "#", ".", ".", "#"}}, Case{{}, {}}}) {
        PixelGrid grid = gridFromPicture(c.before);
        std::int32_t count = 6;
        RecordingProgress progress;
        EXPECT_THROW(ThinOneSide(grid, count, progress), ProgressRangeError);
        EXPECT_EQ(count, 6);
        EXPECT_EQ(pictureOf(grid), c.after);
        // Nothing has been recorded by the time the exception leaves.
        EXPECT_EQ(progress.max(), 100);
        EXPECT_TRUE(progress.history.empty());
    }
    // No columns but rows: nothing to write, and the same failure.
    PixelGrid empty(0, 5);
    std::int32_t count = 1;
    Progress progress;
    EXPECT_THROW(ThinOneSide(empty, count, progress), ProgressRangeError);
    EXPECT_EQ(count, 1);
}

TEST(ThinOneSide, ProgressEndsAtItsMaximum) {
    // The maximum is 3 * (width - 2), whatever the height: 10 columns give 24 even with one row,
    // and 7 columns give 15 with none. Under two columns the formula would be negative, which is
    // where ProgressRangeError is expected.
    for (const auto& [w, h, max] : {std::tuple{2, 4, 0}, std::tuple{3, 3, 3}, std::tuple{10, 1, 24},
                                    std::tuple{7, 0, 15}, std::tuple{20, 9, 54}}) {
        PixelGrid grid(w, h);
        grid.fill(kBackground);
        std::int32_t count = 0;
        Progress progress;
        // A position left over from earlier work must not survive, even when the new maximum is 0.
        progress.setPosition(70);
        ThinOneSide(grid, count, progress);
        EXPECT_EQ(progress.max(), max) << w << " x " << h;
        EXPECT_EQ(progress.position(), max) << w << " x " << h;
    }
}

// Below three rows or three columns only the frame step changes pixels.
TEST(ThinOneSide, RastersWithoutInteriorGetOnlyTheFrameStep) {
    // A fixed seed gives the same rasters on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // No width is below 2, since ThinOneSide would throw there.
    for (const auto& [w, h] : {std::pair{2, 2}, std::pair{2, 9}, std::pair{9, 2}, std::pair{9, 1}, std::pair{3, 2}}) {
        for (std::int32_t k = 0; k < 4; ++k) {
            PixelGrid grid(w, h);
            for (std::int32_t x = 0; x < w; ++x)
                for (std::int32_t y = 0; y < h; ++y) grid[x][y] = random() & 1;
            // The expected raster needs pixels of its own, and the reference must run before
            // ThinOneSide, while grid still holds the raster as found.
            PixelGrid expected = grid.clone();
            reference::BorderStep(expected, grid);
            std::int32_t count = k;
            Progress progress;
            ThinOneSide(grid, count, progress);
            EXPECT_EQ(pictureOf(grid), pictureOf(expected)) << w << " x " << h << ", count " << k;
        }
    }
}

// ---- Automatic thinning ("Štíhlení auto") ---------------------------------

struct AllSidesCase {
    const char* name;
    Rect stroke;
    // Empty when the run removes the whole stroke.
    std::optional<Rect> after;
};
void PrintTo(const AllSidesCase& c, std::ostream* os) { *os << c.name; }

class ThinAllSidesShapes : public ::testing::TestWithParam<AllSidesCase> {};

TEST_P(ThinAllSidesShapes, OneRun) {
    PixelGrid grid = rasterWithRect(16, 16, GetParam().stroke);
    Progress progress;
    ThinAllSides(grid, progress);
    EXPECT_EQ(solidStrokeRect(grid), GetParam().after);
}

// One run takes a pixel off each side, so both dimensions shrink by 2 and the corner moves by (1,
// 1): 5 x 6 at (3, 2) becomes 3 x 4 at (4, 3). A side of 3 would leave a line one pixel thick,
// which goes as well, so 4 is the smallest thickness here that survives, as 2.
INSTANTIATE_TEST_SUITE_P(Cases, ThinAllSidesShapes,
                         ::testing::Values(AllSidesCase{"Rect5x6", {3, 2, 5, 6}, Rect{4, 3, 3, 4}},
                                           AllSidesCase{"Square4x4", {4, 4, 4, 4}, Rect{5, 5, 2, 2}},
                                           AllSidesCase{"Square3x3", {5, 5, 3, 3}, kGone},
                                           AllSidesCase{"HorizontalOneHigh", {2, 5, 10, 1}, kGone},
                                           AllSidesCase{"HorizontalTwoHigh", {2, 5, 10, 2}, kGone},
                                           AllSidesCase{"HorizontalThreeHigh", {2, 5, 10, 3}, kGone},
                                           AllSidesCase{"HorizontalFourHigh", {2, 5, 10, 4}, Rect{3, 6, 8, 2}},
                                           AllSidesCase{"VerticalOneWide", {5, 2, 1, 10}, kGone},
                                           AllSidesCase{"VerticalTwoWide", {5, 2, 2, 10}, kGone},
                                           AllSidesCase{"VerticalThreeWide", {5, 2, 3, 10}, kGone},
                                           AllSidesCase{"VerticalFourWide", {5, 2, 4, 10}, Rect{6, 3, 2, 8}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AllSidesPicture {
    const char* name;
    Picture before;
    Picture after;
};
void PrintTo(const AllSidesPicture& c, std::ostream* os) { *os << c.name; }

class ThinAllSidesPictures : public ::testing::TestWithParam<AllSidesPicture> {};

TEST_P(ThinAllSidesPictures, OneRun) {
    PixelGrid grid = gridFromPicture(GetParam().before);
    Progress progress;
    ThinAllSides(grid, progress);
    EXPECT_EQ(pictureOf(grid), GetParam().after);
}

// In the first case (1, 0) is background, so the left corner (0, 0) is cleared; in the second (1,
// 0) is stroke and the corner stays.
INSTANTIATE_TEST_SUITE_P(Cases, ThinAllSidesPictures,
                         ::testing::Values(
                             // The right-hand corners never change; the left-hand ones follow their
                             // right neighbour in the right peel.
                             AllSidesPicture{"Corners", {"#.#", "...", "#.#"}, {"..#", "...", "..#"}},
                             AllSidesPicture{
                                 "LeftCornersNextToStrokeStay", {"##..", "....", "####"}, {"##..", "....", "####"}},
                             // (2, 0) has background to its right before the right peel, but the last
                             // clean-up rewrites row 0 from the copy taken before that peel.
                             AllSidesPicture{"TopRowKeepsWhatTheRightPeelTook",
                                             {"###..", ".....", ".....", "....."},
                                             {"###..", ".....", ".....", "....."}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike ThinOneSide, this filter accepts rasters of zero or one column and, unless there are no
// columns, stops short of its maximum, so reaching the maximum cannot serve as a sign that it has
// finished.
TEST(ThinAllSides, ProgressEndsAtNineWidthMinusSixOfNineWidth) {
    struct Case {
        std::int32_t w, h, max, position;
    };
    // From two columns on the maximum is 9 * width and the last position 6 less, as 90 and 84 for
    // ten columns. One column ends at 5 of 9, and no columns at 0 of 0. The height has no
    // influence: six columns without rows still give 48 of 54.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 3, 0, 0}, Case{1, 4, 9, 5}, Case{2, 2, 18, 12}, Case{3, 3, 27, 21},
                          Case{10, 1, 90, 84}, Case{6, 0, 54, 48}}) {
        PixelGrid grid(c.w, c.h);
        grid.fill(kBackground);
        Progress progress;
        ThinAllSides(grid, progress);
        EXPECT_EQ(progress.max(), c.max) << c.w << " x " << c.h;
        EXPECT_EQ(progress.position(), c.position) << c.w << " x " << c.h;
    }
}

}  // namespace
}  // namespace mz
