/*
 * Tests the basic document types: message patterns and their translation, integer polylines and
 * the map that holds them, the progress counter, and the bit-packed pixel grid with its sparse
 * copy. The small types are checked step by step against literal values. The grids are checked
 * against a second record of the same pixels, a byte array for PixelGrid and the source grid for
 * SparseGrid, which has to change together with the grid under test. Random sizes, runs and pixels
 * come from generators with fixed seeds, so a failing case comes back on the next run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document/error.h"
#include "document/geometry.h"
#include "document/message.h"
#include "document/pixel_grid.h"
#include "document/progress.h"
#include "document/sparse_grid.h"

namespace mz {
namespace {

TEST(Message, FillsEachPlaceholderOnceAndLeavesOtherPercentSigns) {
    // An argument's own "%2" is text, not a placeholder; %0, %9 without an
    // argument and a trailing % stay as written.
    EXPECT_EQ(FillPattern("%1 and %2", {"50%2", "b"}), "50%2 and b");
    // The number picks the argument, not the place in the pattern: %2 comes first here and takes
    // "y".
    EXPECT_EQ(FillPattern("%2%1", {"x", "y"}), "yx");
    EXPECT_EQ(FillPattern("100% %0 %9 %", {"a"}), "100% %0 %9 %");
}

// A message passed as an argument is translated by its own pattern and then put into the outer
// one, while a plain string goes in as it is.
TEST(Message, TranslatesEachPatternAndKeepsVerbatimParts) {
    Message inner(MZ_TEXT("Message", "No such file or directory"));
    const Message message(MZ_TEXT("Message", "cannot open %1: %2"), "'%1.bis'", inner);
    EXPECT_EQ(message.text(), "cannot open '%1.bis': No such file or directory");
    const Message::Translator czech = [](const std::string& pattern) -> std::string {
        if (pattern == "cannot open %1: %2") return "nelze otevřít %1: %2";
        if (pattern == "No such file or directory") return "soubor nebo složka neexistuje";
        // A trap: the quoted file name is a plain argument, so this text would turn up in the
        // result if arguments were handed to the translator. The %1 inside the name likewise shows
        // that filled-in text is not filled again.
        if (pattern == "'%1.bis'") return "wrong: verbatim text is never translated";
        return "";
    };
    EXPECT_EQ(message.text(czech), "nelze otevřít '%1.bis': soubor nebo složka neexistuje");
    // Without a translation the English pattern stays; integers are verbatim.
    EXPECT_EQ(Message(MZ_TEXT("Message", "line %1"), 42).text(czech), "line 42");

    // The replacement reaches a whole argument as well as a piece of a longer verbatim message:
    // "at '/tmp/copy' 0" becomes "at standard input 0". The words of the pattern stay.
    Message named(MZ_TEXT("Message", "cannot read %1: %2"), "'/tmp/copy'", Message::Verbatim("at '/tmp/copy' 0"));
    named.replaceVerbatim("'/tmp/copy'", "standard input");
    EXPECT_EQ(named.text(), "cannot read standard input: at standard input 0");
}

TEST(Message, AnErrorSaysItsMessageInEnglish) {
    const MezorinError error(Message(MZ_TEXT("Message", "invalid raster size %1 x %2"), -1, 5));
    EXPECT_STREQ(error.what(), "invalid raster size -1 x 5");
    EXPECT_EQ(error.message().pattern(), "invalid raster size %1 x %2");
    // An error made from a bare string carries a verbatim message, so it has no pattern to look up
    // for translation.
    EXPECT_EQ(MezorinError("plain").message().text(), "plain");
    EXPECT_TRUE(MezorinError("plain").message().verbatim());
}

// Before the first point the bounding box is inverted, with its minimum of 999999 above its
// maximum of 0. Code that reads the box has to rule out an empty line first.
TEST(Hcara, NewLineHasItsInitialValues) {
    Hcara line;
    EXPECT_EQ(line.tag, -1);
    EXPECT_FALSE(line.flag);
    EXPECT_EQ(line.pointCount, 0);
    EXPECT_EQ(line.minX, 999999);
    EXPECT_EQ(line.minY, 999999);
    EXPECT_EQ(line.maxX, 0);
    EXPECT_EQ(line.maxY, 0);
    EXPECT_TRUE(line.points.empty());
}

// The new point is compared with the last one alone: (5,7), (5,7), (6,7), (5,7) leaves three
// points. pointCount is kept apart from the vector, so both are checked to move together.
TEST(Hcara, AddPointDropsOnlyARepeatOfTheLastPoint) {
    Hcara line;
    line.addPoint(5, 7);
    line.addPoint(5, 7);
    EXPECT_EQ(line.pointCount, 1);
    line.addPoint(6, 7);
    line.addPoint(5, 7);  // equal to an earlier, non-last point: stored again
    ASSERT_EQ(line.pointCount, 3);
    EXPECT_EQ(line.points.size(), 3u);
    EXPECT_EQ(line.point(2), (Hbod2D{5, 7}));
}

// Traced as minX, minY, maxX, maxY: the first point gives 3, 9, 3, 9; (-2,12) widens it to -2, 9,
// 3, 12; (8,1) then gives -2, 1, 8, 12.
TEST(Hcara, AddPointKeepsTheBoundingBox) {
    Hcara line;
    line.addPoint(3, 9);
    EXPECT_EQ((std::array{line.minX, line.minY, line.maxX, line.maxY}), (std::array{3, 9, 3, 9}));
    line.addPoint(-2, 12);
    line.addPoint(8, 1);
    EXPECT_EQ((std::array{line.minX, line.minY, line.maxX, line.maxY}), (std::array{-2, 1, 8, 12}));
}

// An index out of range yields (0,0) and no exception, so a caller can't tell it from a real point
// at the origin without checking pointCount. With two points, index 2 is the first one past the
// end.
TEST(Hcara, PointOutsideTheRangeIsOrigin) {
    Hcara empty;
    EXPECT_EQ(empty.point(0), (Hbod2D{0, 0}));
    Hcara line;
    line.addPoint(4, 4);
    line.addPoint(9, 1);
    for (int i : {-1, 2, 1000}) EXPECT_EQ(line.point(i), (Hbod2D{0, 0})) << i;
    EXPECT_EQ(line.point(1), (Hbod2D{9, 1}));
}

TEST(Hmapa, AddLineAppendsAFreshLineAndLinesSurviveGrowth) {
    Hmapa map;
    EXPECT_EQ(map.lineCount, 0);
    EXPECT_EQ(map.width, 0);
    EXPECT_EQ(map.height, 0);
    for (int i = 0; i < 4; ++i) map.addLine().addPoint(i, i);
    // The reference is taken after the last addLine, so nothing here promises that a reference
    // outlives a later one. The earlier lines are read again through the map instead.
    Hcara& fifth = map.addLine();
    EXPECT_EQ(map.lineCount, 5);
    EXPECT_EQ(&fifth, &map.lines[4]);
    EXPECT_EQ(fifth.tag, -1);
    EXPECT_FALSE(fifth.flag);
    EXPECT_EQ(fifth.pointCount, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(map.lines[static_cast<std::size_t>(i)].point(0), (Hbod2D{i, i}));
}

// Keeps each shown text in order, so a test can check both the wording and how many messages there
// were.
class RecordingSink : public MessageSink {
public:
    void showMessage(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

// Unlike a point out of range, a line out of range is an error. The valid index 0 must show
// nothing: the two recorded texts belong to index 1, which equals the line count, and to -1.
TEST(Hmapa, LineOutOfRangeShowsChyba201ThenThrows) {
    Hmapa map;
    map.addLine();
    RecordingSink sink;
    EXPECT_NO_THROW(map.line(0, sink));
    EXPECT_THROW(map.line(1, sink), std::out_of_range);
    EXPECT_THROW(map.line(-1, sink), std::out_of_range);
    EXPECT_THAT(sink.shown, testing::ElementsAre("chyba 201", "chyba 201"));
}

TEST(Progress, FollowsTheProgressBarConventions) {
    Progress p;
    EXPECT_EQ(p.max(), 100);
    EXPECT_EQ(p.position(), 0);
    p.setMax(3);
    p.setPosition(0);
    // Three steps go 0, 1, 2, 3 and may rest on the maximum; only the fourth wraps round.
    p.stepIt();
    p.stepIt();
    p.stepIt();
    EXPECT_EQ(p.position(), 3);
    p.stepIt();  // past the maximum: back to the minimum
    EXPECT_EQ(p.position(), 0);
    p.advance();
    EXPECT_EQ(p.position(), 1);
    p.setPosition(10);  // clamped
    EXPECT_EQ(p.position(), 3);
    p.setMax(2);  // lowering the maximum pulls the position down
    EXPECT_EQ(p.position(), 2);
    // With a maximum of 0 the position is pulled down to 0, and a step from there goes past the
    // maximum and lands on 0 again.
    p.setMax(0);
    p.stepIt();
    EXPECT_EQ(p.position(), 0);
}

// The new maximum has to be checked before anything is stored; otherwise the throw would leave a
// changed maximum or a clamped position behind.
TEST(Progress, NegativeMaximumIsAnErrorAndChangesNothing) {
    Progress p;
    p.setMax(10);
    p.setPosition(4);
    EXPECT_THROW(p.setMax(-1), ProgressRangeError);
    EXPECT_EQ(p.max(), 10);
    EXPECT_EQ(p.position(), 4);
}

TEST(PixelGrid, IsColumnMajorBitsAndContiguous) {
    PixelGrid grid(3, 4);
    grid.fill(1);
    grid[2][1] = 0;
    EXPECT_EQ(grid.wordsPerColumn(), 1u);
    ASSERT_TRUE(grid.wholeWordColumns());
    EXPECT_EQ(grid.wordColumn(2), grid.words() + 2);
    // Pixel y of a column is bit y of its word: four set bits with bit 1 cleared are 1101, or 0xD.
    // The mask drops the 60 padding bits, whose value is not promised here.
    EXPECT_EQ(grid.wordColumn(2)[0] & 0xF, 0xDu);
    // The size counts pixels, 3 x 4, without the padding.
    EXPECT_EQ(grid.size(), 12u);
    PixelGrid copy = grid.clone();
    EXPECT_EQ(copy[2][1], 0);
    EXPECT_EQ(copy[0][0], 1);
    EXPECT_TRUE(PixelGrid().empty());
    EXPECT_THROW(PixelGrid(-1, 3), MezorinError);
}

// Which columns take whole words: the padding over the whole grid stays
// under a constant, so a grid takes at most a bit a pixel plus that constant.
TEST(PixelGrid, ColumnsTakeWholeWordsUnlessThePaddingWouldOutgrowAConstant) {
    struct Case {
        std::int32_t w, h;
        bool whole;
    };
    // Padding is what fills a column up to a multiple of 64 bits. At height 1 that is 63 bits, so
    // 133152 columns need 8388576 and stay within 8388608, while one column more needs 8388639 and
    // does not. At width 140000, height 65 pads 63 bits a column and is too much; height 128 pads
    // none.
    const Case cases[] = {
        {3, 4, true},        {20000, 28000, true},  // an A0 sheet: 32 bits of padding a column
        {1000, 1, true},     {8388608 / 63, 1, true}, {8388608 / 63 + 1, 1, false},
        {140000, 65, false}, {140000, 128, true},     {9000011, 1, false},
        {5, 0, true},
    };
    for (const Case& c : cases) {
        const PixelGrid grid(c.w, c.h);
        EXPECT_EQ(grid.wholeWordColumns(), c.whole) << c.w << " x " << c.h;
        const std::uint64_t bits = static_cast<std::uint64_t>(c.w) * grid.bitsPerColumn();
        EXPECT_LE(bits,
                  static_cast<std::uint64_t>(c.w) * static_cast<std::uint64_t>(c.h) + 8 * PixelGrid::kMaxPaddingBytes)
            << c.w << " x " << c.h;
        // Asking for Packed overrides the choice: a column then takes exactly its height in bits,
        // even where padding would be cheap.
        EXPECT_EQ(PixelGrid(c.w, c.h, PixelGrid::Layout::Packed).bitsPerColumn(), static_cast<std::uint64_t>(c.h));
    }
}

// Every word-wise access against the pixels read one by one, on columns that
// start at any bit of a word and share words with their neighbours (packed)
// and on whole-word columns: runs across word edges and column ends, whole
// columns in and out, copies between the layouts.
TEST(PixelGrid, RunsAndColumnsMatchThePixelsInEitherLayout) {
    using Layout = PixelGrid::Layout;
    std::mt19937 rng(24);
    // Heights on both sides of the word size: at 1 and 3 many packed columns share a word, at 64 a
    // column fills one exactly, and from 65 on it needs more than one.
    for (const std::int32_t h : {1, 3, 63, 64, 65, 127, 130}) {
        for (const Layout layout : {Layout::Packed, Layout::Auto}) {
            SCOPED_TRACE("height " + std::to_string(h) + (layout == Layout::Packed ? " packed" : " auto"));
            const std::int32_t w = 29;
            PixelGrid grid(w, h, layout);
            std::vector<std::uint8_t> expected(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            // The model holds one byte a pixel, column after column: at height 65, pixel (2,3) is
            // entry 2 * 65 + 3 = 133. Each write to the grid below must be repeated here before
            // the next expectAll.
            auto at = [&](std::int32_t x, std::int32_t y) -> std::uint8_t& {
                return expected[static_cast<std::size_t>(x) * static_cast<std::size_t>(h) +
                                static_cast<std::size_t>(y)];
            };
            // Counts the differing pixels first, so a broken access gives one failure a step
            // rather than one for each pixel.
            auto expectAll = [&](const PixelGrid& g, const char* step) {
                std::size_t wrong = 0;
                for (std::int32_t x = 0; x < w; ++x)
                    for (std::int32_t y = 0; y < h; ++y) wrong += g.at(x, y) != at(x, y);
                EXPECT_EQ(wrong, 0u) << step;
            };
            for (std::int32_t x = 0; x < w; ++x)
                for (std::int32_t y = 0; y < h; ++y) grid[x][y] = at(x, y) = static_cast<std::uint8_t>(rng() & 1);
            expectAll(grid, "pixels");

            for (int trial = 0; trial < 300; ++trial) {
                const auto x = static_cast<std::int32_t>(rng() % w);
                const auto y = static_cast<std::int32_t>(rng() % h);
                // A run stays inside its column and fits one word: at height 130, a start at 100
                // allows up to 30 pixels and a start at 10 up to 64.
                const std::int32_t len = 1 + static_cast<std::int32_t>(rng() % std::min(64, h - y));
                std::uint64_t bits = 0;
                std::int32_t background = 0;
                for (std::int32_t i = 0; i < len; ++i) {
                    // The lowest bit of a run is its first pixel. Background is the 1 bit, so
                    // summing the pixels counts the background.
                    bits |= static_cast<std::uint64_t>(at(x, y + i)) << i;
                    background += at(x, y + i);
                }
                ASSERT_EQ(std::as_const(grid)[x].bits(y, len), bits) << x << " " << y << " " << len;
                ASSERT_EQ(grid[x].countBackground(y, len), background);
                // The free function counts from a bit position in the raw words to the column's
                // end, which may be more than the 64 pixels a run holds.
                ASSERT_EQ(CountBackground(grid.words(), grid.bitIndex(x, y), h - y),
                          std::as_const(grid)[x].countBackground(y, h - y));
                // All 64 bits are random although only the lowest len belong to the run, so put
                // has to ignore the rest; if it didn't, pixels after the run would change and
                // expectAll would find them.
                const std::uint64_t value = (std::uint64_t{rng()} << 32) | rng();
                grid[x].put(y, value, len);
                for (std::int32_t i = 0; i < len; ++i) at(x, y + i) = static_cast<std::uint8_t>((value >> i) & 1);
            }
            expectAll(grid, "runs put");

            std::vector<PixelGrid::Word> column(grid.wordsPerColumn());
            for (std::int32_t x = 0; x < w; ++x) {
                grid.readColumn(x, column.data());
                for (std::int32_t y = 0; y < h; ++y) ASSERT_EQ((column[y / 64] >> (y % 64)) & 1, at(x, y));
                // At height 65 the last word holds one pixel and the other 63 bits must be 0, even
                // when the packed grid has the next column's pixels there. A height of 64 leaves
                // no padding to check.
                if (h % 64 != 0) EXPECT_EQ(column.back() >> (h % 64), 0u) << "padding read as 0";
            }
            // Writing every third column leaves untouched ones between, which show whether a write
            // spills over into its neighbours. The random words also have bits past the column's
            // end, and those must not reach the grid.
            for (std::int32_t x = 0; x < w; x += 3) {
                for (auto& word : column) word = (std::uint64_t{rng()} << 32) | rng();
                grid.writeColumn(x, column.data());
                for (std::int32_t y = 0; y < h; ++y)
                    at(x, y) = static_cast<std::uint8_t>((column[y / 64] >> (y % 64)) & 1);
                std::vector<PixelGrid::Word> scratch(grid.wordsPerColumn());
                const PixelGrid::Word* words = std::as_const(grid).columnWords(x, scratch.data());
                // columnWords points straight into the grid when columns are whole words and
                // otherwise fills the scratch buffer, which must then live as long as the pointer
                // is used.
                EXPECT_EQ(words == scratch.data(), !grid.wholeWordColumns());
                for (std::int32_t y = 0; y < h; ++y) ASSERT_EQ((words[y / 64] >> (y % 64)) & 1, at(x, y));
            }
            expectAll(grid, "columns written");

            const PixelGrid copy = grid.clone();
            EXPECT_EQ(copy.bitsPerColumn(), grid.bitsPerColumn());
            expectAll(copy, "clone");
            PixelGrid other(w, h, layout == Layout::Packed ? Layout::Auto : Layout::Packed);
            other.copyFrom(grid);
            expectAll(other, "copy into the other layout");
            EXPECT_TRUE(other.samePixels(grid));
            EXPECT_TRUE(grid.samePixels(copy));
            // Flipping just the last pixel of the last column must be enough to make the grids
            // differ.
            other[w - 1][h - 1] ^= 1;
            EXPECT_FALSE(grid.samePixels(other));
            other.fill(kStroke);
            for (std::int32_t x = 0; x < w; ++x) EXPECT_EQ(other[x].countBackground(0, h), 0);
        }
    }
}

// The copy keeps only the blocks with ink and reads every pixel, run and
// stroke as the grid it was made from, in either layout, whatever the ink's
// density (none, a few pixels, noise).
TEST(SparseGrid, ReadsAsTheGridItCopies) {
    using Layout = PixelGrid::Layout;
    std::mt19937 rng(31);
    for (const auto [w, h] : {std::pair{29, 1}, {7000, 1}, {900, 3}, {29, 63}, {29, 64}, {70, 65}, {13, 130}}) {
        for (const Layout layout : {Layout::Packed, Layout::Auto}) {
            for (const int density : {0, 1, 50}) {  // stroke pixels per thousand
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) +
                             (layout == Layout::Packed ? " packed" : " auto") + " density " + std::to_string(density));
                PixelGrid grid(w, h, layout);
                // Collected by column and then by row. The comparison with forEachStroke below is
                // exact, so it fixes that visiting order too.
                std::vector<std::pair<std::int32_t, std::int32_t>> strokes;
                for (std::int32_t x = 0; x < w; ++x)
                    for (std::int32_t y = 0; y < h; ++y) {
                        const bool stroke = static_cast<int>(rng() % 1000) < density;
                        grid[x][y] = stroke ? kStroke : kBackground;
                        if (stroke) strokes.emplace_back(x, y);
                    }
                if (density == 1) grid[w - 1][h - 1] = kStroke, strokes.emplace_back(w - 1, h - 1);
                const SparseGrid copy(grid);
                ASSERT_EQ(copy.width(), w);
                ASSERT_EQ(copy.height(), h);
                // Without ink there is nothing to store, yet every pixel must still read as
                // background.
                if (density == 0) EXPECT_EQ(copy.storedBlocks(), 0u);
                std::size_t wrong = 0;
                for (std::int32_t x = 0; x < w; ++x)
                    for (std::int32_t y = 0; y < h; ++y) {
                        wrong += copy.at(x, y) != grid.at(x, y);
                        const std::int32_t len = 1 + static_cast<std::int32_t>(rng() % std::min(64, h - y));
                        wrong += copy.bits(x, y, len) != std::as_const(grid)[x].bits(y, len);
                    }
                EXPECT_EQ(wrong, 0u);
                std::vector<std::pair<std::int32_t, std::int32_t>> seen;
                copy.forEachStroke([&](std::int32_t x, std::int32_t y) { seen.emplace_back(x, y); });
                EXPECT_EQ(seen, strokes);
            }
        }
    }
    // Mostly empty: one pixel in a long row keeps one block.
    PixelGrid row(1 << 20, 1, Layout::Packed);
    row.fill(kBackground);
    row[700000][0] = kStroke;
    const SparseGrid copy(row);
    EXPECT_EQ(copy.storedBlocks(), 1u);
    EXPECT_EQ(copy.at(700000, 0), kStroke);
    // The pixel next to the stroke reads as background whether or not it shares the stored block.
    EXPECT_EQ(copy.at(699999, 0), kBackground);
    EXPECT_TRUE(SparseGrid().empty());
}

}  // namespace
}  // namespace mz
