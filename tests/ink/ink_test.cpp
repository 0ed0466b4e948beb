// The colour classes of a sheet, the membership in the ink, the stroke width,
// the working scale and the thresholding at it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ink/colour_classes.h"
#include "ink/working_scale.h"

namespace mz {
namespace {

constexpr Rgb kPaper{248, 244, 232};
constexpr Rgb kTint{200, 224, 176};
constexpr Rgb kBlue{32, 96, 192};
constexpr Rgb kBrown{158, 92, 41};
constexpr Rgb kRed{208, 32, 32};

Rgb Mix(Rgb ink, Rgb under, double share) {
    auto mix = [share](int a, int b) { return static_cast<std::uint8_t>(std::lround(share * a + (1 - share) * b)); };
    return {mix(ink.r, under.r), mix(ink.g, under.g), mix(ink.b, under.b)};
}

// A made-up sheet: the colours in these shares, each pixel with noise of a
// few levels, and a share of the brown's edges mixed with the paper.
std::vector<Rgb> Sheet(const std::vector<std::pair<Rgb, double>>& colours, double edges, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-3, 3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Rgb> pixels;
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
        double pick = unit(random);
        Rgb c = colours.back().first;
        for (const auto& [colour, share] : colours) {
            if (pick < share) {
                c = colour;
                break;
            }
            pick -= share;
        }
        if (unit(random) < edges) c = Mix(kBrown, kPaper, unit(random));
        auto jitter = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v + noise(random), 0, 255)); };
        pixels.push_back({jitter(c.r), jitter(c.g), jitter(c.b)});
    }
    return pixels;
}

std::vector<std::uint8_t> Interleaved(const std::vector<Rgb>& pixels) {
    std::vector<std::uint8_t> rgb;
    for (const Rgb& c : pixels) rgb.insert(rgb.end(), {c.r, c.g, c.b});
    return rgb;
}

TEST(ColourClasses, FindsThePrintedColoursAndTheirShares) {
    const std::vector<std::pair<Rgb, double>> truth = {{kPaper, 0.6}, {kTint, 0.25}, {kBrown, 0.1}, {kBlue, 0.05}};
    const std::vector<ColourClass> classes = FindColourClasses(Sheet(truth, 0.03, 1));
    ASSERT_EQ(classes.size(), truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i) {
        // Largest first; the edges (mixtures of brown and paper) go to the
        // class each is nearest.
        EXPECT_LT(DeltaE(classes[i].lab, LabOf(truth[i].first)), 4.0) << ColourText(classes[i].colour);
        EXPECT_NEAR(classes[i].share, truth[i].second, 0.03) << ColourText(classes[i].colour);
    }
}

TEST(ColourClasses, ParsesColours) {
    EXPECT_EQ(ParseColour("#9e5c29"), (Rgb{158, 92, 41}));
    EXPECT_EQ(ParseColour("9E5C29"), (Rgb{158, 92, 41}));
    for (const char* bad : {"", "#", "#9e5c2", "#9e5c299", "#9g5c29", "brown"}) EXPECT_FALSE(ParseColour(bad)) << bad;
    EXPECT_EQ(ColourText({158, 92, 41}), "#9e5c29");
}

TEST(InkMembership, EdgePixelsHalfInkOrMoreAreStroke) {
    const std::vector<ColourClass> classes =
        FindColourClasses(Sheet({{kPaper, 0.6}, {kTint, 0.25}, {kBrown, 0.1}, {kBlue, 0.05}}, 0.03, 2));
    // The ink given a little off the printed brown is snapped to it.
    const InkMembership ink(classes, {Rgb{150, 90, 50}});
    const struct {
        Rgb colour;
        bool stroke;
    } cases[] = {
        {kBrown, true},
        {kPaper, false},
        {kTint, false},
        {kBlue, false},
        {Mix(kBrown, kPaper, 0.65), true},
        {Mix(kBrown, kPaper, 0.35), false},
        {Mix(kBrown, kTint, 0.65), true},
        {Mix(kBrown, kTint, 0.35), false},
        {Mix(kBlue, kPaper, 0.6), false},
        {Mix(kBlue, kTint, 0.6), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ink.level(c.colour) < kInkThreshold, c.stroke)
            << ColourText(c.colour) << " level " << int(ink.level(c.colour));
    EXPECT_LT(ink.level(kBrown), 16);
    EXPECT_GE(ink.level(kPaper), 250);
    // The membership grows with the share of ink in an edge pixel.
    int last = 256;
    for (int i = 0; i <= 10; ++i) {
        const int level = ink.level(Mix(kBrown, kPaper, i / 10.0));
        EXPECT_LE(level, last);
        last = level;
    }
}

// The background bits of rows of pixels are the levels thresholded, pixel by
// pixel, on random colours and rows of every length up to 64.
TEST(InkMembership, BackgroundBitsAreTheLevelsThresholded) {
    const std::vector<ColourClass> classes =
        FindColourClasses(Sheet({{kPaper, 0.6}, {kTint, 0.25}, {kBrown, 0.1}, {kBlue, 0.05}}, 0.03, 5));
    const InkMembership ink(classes, {kBrown});
    std::mt19937 random(11);
    const std::int32_t width = 37;
    for (std::int32_t rows : {1, 2, 31, 63, 64}) {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) * 3);
        for (std::uint8_t& v : rgb) v = static_cast<std::uint8_t>(random());
        std::vector<std::uint64_t> words(static_cast<std::size_t>(width), 0xA5A5A5A5A5A5A5A5u);
        const std::vector<std::uint64_t> before = words;
        ink.backgroundBits(rgb.data(), width, rows, words.data());
        std::vector<std::uint8_t> levels(rgb.size() / 3);
        ink.levels(rgb.data(), levels.size(), levels.data());
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint64_t expected = before[static_cast<std::size_t>(x)];
            for (std::int32_t r = 0; r < rows; ++r)
                expected |= static_cast<std::uint64_t>(levels[static_cast<std::size_t>(r * width + x)] >= kInkThreshold)
                            << r;
            ASSERT_EQ(words[static_cast<std::size_t>(x)], expected) << "rows " << rows << " x " << x;
        }
    }
}

TEST(InkClassifier, LearnsAColourThatAppearsOnlyFurtherDown) {
    // The first strip has paper and brown; the second a red the classes have
    // not seen, nearer the brown than the paper. Learning it again keeps the
    // red from being taken for ink.
    InkClassifier classifier({kBrown});
    const std::vector<Rgb> top = Sheet({{kPaper, 0.9}, {kBrown, 0.1}}, 0.0, 3);
    const std::vector<Rgb> bottom = Sheet({{kPaper, 0.85}, {kBrown, 0.1}, {kRed, 0.05}}, 0.0, 4);
    std::vector<std::uint8_t> levels(top.size());
    classifier.classify(Interleaved(top).data(), top.size(), levels.data());
    for (std::size_t i = 0; i < top.size(); ++i)
        ASSERT_EQ(levels[i] < kInkThreshold, DeltaE(LabOf(top[i]), LabOf(kBrown)) < 10) << i;
    EXPECT_EQ(classifier.classes().size(), 2u);
    classifier.classify(Interleaved(bottom).data(), bottom.size(), levels.data());
    EXPECT_EQ(classifier.classes().size(), 3u);
    std::size_t red = 0, redInk = 0;
    for (std::size_t i = 0; i < bottom.size(); ++i)
        if (DeltaE(LabOf(bottom[i]), LabOf(kRed)) < 10) {
            ++red;
            redInk += levels[i] < kInkThreshold;
        }
    EXPECT_GT(red, 1000u);
    EXPECT_EQ(redInk, 0u);
}

TEST(InkClassifier, StillLearnsANewColourAfterStripsOfScatteredOnes) {
    // Every strip has 1 % of scattered colours, far from every class and too
    // spread to be one (as the specks and mixed edges of a scan are); they
    // ask for the classes again until they are known not to make one. A red
    // that covers 10 % of the later strips is still learned and not taken for
    // ink.
    InkClassifier classifier({kBrown});
    std::mt19937 random(7);
    std::uniform_int_distribution<int> level(0, 255);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto strip = [&](double red) {
        std::vector<Rgb> pixels = Sheet({{kPaper, 0.9 - red}, {kBrown, 0.1}, {kRed, red}}, 0.0, random());
        for (Rgb& c : pixels)
            if (unit(random) < 0.01)
                c = {static_cast<std::uint8_t>(level(random)), static_cast<std::uint8_t>(level(random)),
                     static_cast<std::uint8_t>(level(random))};
        return pixels;
    };
    std::vector<std::uint8_t> levels;
    for (int i = 0; i < 12; ++i) {
        const std::vector<Rgb> pixels = strip(0.0);
        levels.resize(pixels.size());
        classifier.classify(Interleaved(pixels).data(), pixels.size(), levels.data());
    }
    EXPECT_EQ(classifier.classes().size(), 2u);
    std::vector<Rgb> bottom;
    for (int i = 0; i < 3; ++i) {
        bottom = strip(0.1);
        levels.resize(bottom.size());
        classifier.classify(Interleaved(bottom).data(), bottom.size(), levels.data());
    }
    EXPECT_EQ(classifier.classes().size(), 3u);
    std::size_t red = 0, redInk = 0;
    for (std::size_t i = 0; i < bottom.size(); ++i)
        if (DeltaE(LabOf(bottom[i]), LabOf(kRed)) < 10) {
            ++red;
            redInk += levels[i] < kInkThreshold;
        }
    EXPECT_GT(red, 1000u);
    EXPECT_EQ(redInk, 0u);
}

// A band of stroke `width` pixels across (perpendicular to its direction at
// `degrees`) through the middle of a 200 x 200 grid.
PixelGrid Band(double width, double degrees) {
    PixelGrid grid(200, 200);
    const double a = degrees * 3.14159265358979 / 180.0;
    for (std::int32_t x = 0; x < 200; ++x)
        for (std::int32_t y = 0; y < 200; ++y) {
            const double d = std::abs(-(x + 0.5 - 100.25) * std::sin(a) + (y + 0.5 - 100.25) * std::cos(a));
            grid[x][y] = d < width / 2 ? kStroke : kBackground;
        }
    return grid;
}

TEST(WorkingScale, MeasuresTheStrokeWidthAtAnyAngle) {
    for (const double width : {2.0, 3.0, 6.0})
        for (const double degrees : {0.0, 20.0, 45.0, 70.0, 90.0})
            EXPECT_NEAR(StrokeWidth(Band(width, degrees)), width, 0.75) << width << " px at " << degrees;
    PixelGrid blank(50, 40);
    blank.fill(kBackground);
    EXPECT_EQ(StrokeWidth(blank), 0.0);
}

TEST(WorkingScale, ChoosesTheScaleThatBringsStrokesToAboutFivePixels) {
    const struct {
        double width;
        std::int64_t pixels;
        int scale;
    } cases[] = {
        {0.0, 1000, 1},
        {6.0, 1000, 1},
        {4.0, 1000, 1},
        {3.9, 1000, 2},
        {2.6, 1000, 2},
        {2.0, 1000, 3},
        {1.2, 1000, 4},
        {0.4, 1000, 4},
        {1.2, 1 << 27, 3},  // 4 x 4 would pass the largest working grid
        {2.0, std::int64_t{1} << 30, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseScale(c.width, c.pixels), c.scale) << c.width << " " << c.pixels;
}

TEST(WorkingScale, GeoreferenceIsTheImagesWithSmallerPixels) {
    Georeference image;
    image.geoTransform = std::array<double, 6>{500000, 2, 0.5, 5600000, 0.25, -2};
    image.srsWkt = "WKT";
    const Georeference working = WorkingGeoreference(image, 4);
    EXPECT_EQ(*working.geoTransform, (std::array<double, 6>{500000, 0.5, 0.125, 5600000, 0.0625, -0.5}));
    EXPECT_EQ(working.srsWkt, "WKT");
    // Without one: the image's own pixel coordinates (x the column, y minus
    // the row), so that the working grid lands on the image.
    EXPECT_EQ(*WorkingGeoreference({}, 2).geoTransform, (std::array<double, 6>{0, 0.5, 0, 0, 0, -0.5}));
    EXPECT_TRUE(WorkingGeoreference({}, 1).empty());
}

// The literal formulation: each working pixel's centre in the image's pixels,
// the four levels around it (edges repeated) weighted by distance.
bool ReferenceStroke(const std::vector<std::uint8_t>& levels, int w, int h, int scale, int threshold, bool invert,
                     int i, int j) {
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return static_cast<double>(
            levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]);
    };
    const double fx = (i + 0.5) / scale - 0.5, fy = (j + 0.5) / scale - 0.5;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    const double value = (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0)) +
                         ay * ((1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1));
    // value * (2 scale)^2 is a whole number: compare it exactly.
    const long long scaled = std::llround(value * 4 * scale * scale);
    const long long cut = static_cast<long long>(threshold) * 4 * scale * scale;
    return invert ? scaled >= cut : scaled < cut;
}

TEST(ScaledThreshold, IsTheBilinearLevelThresholdedAndThePlainThresholdAtOne) {
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const int w = 1 + static_cast<int>(random() % 23), h = 1 + static_cast<int>(random() % 19);
        const int scale = 1 + static_cast<int>(random() % 4);
        const int threshold = static_cast<int>(random() % 257);
        const bool invert = random() % 2 == 0;
        std::vector<std::uint8_t> levels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        // Few distinct levels, so that interpolated values meet the threshold exactly.
        for (auto& v : levels) v = static_cast<std::uint8_t>((random() % 5) * 60);
        PixelGrid out(w * scale, h * scale);
        ScaledThreshold scaled(w, h, scale, threshold, invert, out);
        for (int y = 0; y < h; ++y) scaled.addRow(levels.data() + static_cast<std::size_t>(y) * w);
        scaled.finish();
        for (int i = 0; i < w * scale; ++i)
            for (int j = 0; j < h * scale; ++j)
                ASSERT_EQ(out[i][j] == kStroke, ReferenceStroke(levels, w, h, scale, threshold, invert, i, j))
                    << w << "x" << h << " scale " << scale << " at " << i << "," << j;
    }
}

TEST(ScaledGrid, MakesEachPixelASquare) {
    PixelGrid grid(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) grid[x][y] = (x + y) % 2 == 0 ? kStroke : kBackground;
    const PixelGrid scaled = ScaledGrid(grid, 3);
    ASSERT_EQ(scaled.width(), 9);
    ASSERT_EQ(scaled.height(), 6);
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 6; ++y) EXPECT_EQ(scaled[x][y], grid[x / 3][y / 3]);
}

}  // namespace
}  // namespace mz
