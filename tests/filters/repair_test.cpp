/*
 * Pins down what single repair passes do to small hand-drawn rasters and where they leave the
 * progress bar. The parameterised test turns a picture into a grid, runs one pass and compares the
 * grid, drawn back as a picture, with the expected one. Many cases depend on the scan order, left
 * to right and top to bottom, because a pixel filled early counts as stroke for the pixels tested
 * after it. Two further tests cover repeated passes and the bar's final state.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "filters/filters.h"
#include "grid_pictures.h"

namespace mz {
namespace {

using test::gridFromPicture;
using test::pictureOf;
using Picture = std::vector<std::string>;

struct RepairCase {
    const char* name;
    Picture before;
    Picture after;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RepairCase. Failures then show the case name instead of raw bytes.
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

class RepairPictures : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairPictures, OnePass) {
    PixelGrid grid = gridFromPicture(GetParam().before);
    Progress progress;
    RepairRaster(grid, progress);
    EXPECT_EQ(pictureOf(grid), GetParam().after);
}

// The lambda at the end turns the case name into part of the test name, so names must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepairPictures,
    ::testing::Values(
        RepairCase{"SpeckWithNoBackgroundNeighbour",
                   {"#####", "#####", "##.##", "#####", "#####"},
                   {"#####", "#####", "#####", "#####", "#####"}},
        // The one background neighbour is on the frame and itself never changes.
        RepairCase{"OneBackgroundNeighbourFills", {"##.##", "##.##", "#####"}, {"##.##", "#####", "#####"}},
        RepairCase{"TwoBackgroundNeighboursStay", {"#.###", "..###", "#####"}, {"#.###", "..###", "#####"}},
        RepairCase{"DiagonalsDoNotCount", {".#.", "#.#", ".#."}, {".#.", "###", ".#."}},
        // Each pixel of the run loses its left neighbour just before it is tested.
        RepairCase{
            "RowClosedOnTheLeftFillsWhole", {"########", "#.....##", "########"}, {"########", "########", "########"}},
        RepairCase{"RowOpenOnTheLeftLosesItsLastPixel",
                   {"...#####", "...#####", "......##", "...#####", "...#####"},
                   {"...#####", "...#####", ".....###", "...#####", "...#####"}},
        RepairCase{"ColumnClosedAtTheTopFillsWhole",
                   {"#####", "#####", "##.##", "##.##", "##.##", "#####", "#####"},
                   {"#####", "#####", "#####", "#####", "#####", "#####", "#####"}},
        RepairCase{"ColumnOpenAtTheTopLosesItsLastPixel",
                   {"##.##", "##.##", "##.##", "##.##", "#####"},
                   {"##.##", "##.##", "##.##", "#####", "#####"}},
        RepairCase{"FrameIsNeverWritten", {"#.##", "###.", ".###", "##.#"}, {"#.##", "###.", ".###", "##.#"}},
        RepairCase{
            "NotchBetweenStrokesFills", {".....", ".#.#.", "..#..", "....."}, {".....", ".###.", "..#..", "....."}},
        RepairCase{"TwoRowsAreTooFewForAnInterior", {"#.#.#", ".#.#."}, {"#.#.#", ".#.#."}},
        RepairCase{"TwoColumnsAreTooFewForAnInterior", {"#.", ".#", "#.", ".#"}, {"#.", ".#", "#.", ".#"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Repair, EveryRunEatsOneMorePixelOfARowOpenOnTheLeft) {
    PixelGrid grid = gridFromPicture({"...#####", "...#####", "......##", "...#####", "...#####"});
    Progress progress;
    // In the first run column 5 has background only on its left and fills, while column 4 still
    // has it on both sides. Columns 4 and 3 follow in later runs. Column 2 also has background
    // above and below, so the fourth run changes nothing.
    const std::vector<std::string> rowAfterRun = {".....###", "....####", "...#####", "...#####"};
    for (const std::string& row : rowAfterRun) {
        RepairRaster(grid, progress);
        EXPECT_EQ(pictureOf(grid)[2], row);
    }
}

struct RepairProgressCase {
    std::int32_t width, height, max, position;
};

// The bar advances once per interior column, whatever the height: 5 x 2 has no interior rows but
// still ends at 3. Widths below 3 make no step.
TEST(Repair, ProgressEndsAtWidthMinusTwoOfWidth) {
    for (const auto& c :
         {RepairProgressCase{0, 0, 0, 0}, RepairProgressCase{1, 1, 1, 0}, RepairProgressCase{2, 5, 2, 0},
          RepairProgressCase{5, 2, 5, 3}, RepairProgressCase{7, 9, 7, 5}}) {
        PixelGrid grid(c.width, c.height);
        grid.fill(kBackground);
        Progress progress;
        // Starts the bar away from 0, so the expected positions also depend on RepairRaster
        // resetting it.
        progress.setPosition(40);
        RepairRaster(grid, progress);
        EXPECT_EQ(progress.max(), c.max) << c.width << " x " << c.height;
        EXPECT_EQ(progress.position(), c.position) << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace mz
