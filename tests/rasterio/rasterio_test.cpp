// Opening images through GDAL: the luminance rules on every file type and
// sample layout, orientation, damaged and truncated files, standard input and
// pipes, the georeference of GeoTIFFs, world files and selection files.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gdal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <ogr_srs_api.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "io/file_util.h"
#include "io/selection_file.h"
#include "rasterio/gdal_georeference.h"
#include "rasterio/gdal_image_support.h"
#include "session/commands.h"
#include "gdal_files.h"
#include "support/test_files.h"
#include "support/fake_host.h"

namespace mz {
namespace {

using test::ImageSpec;
using test::TempDir;

// The threshold rule given to an open.
struct OpenRequest {
    // Empty asks for Otsu's threshold from the image's histogram. An explicit 0 is a different
    // request: no luminance lies below it.
    std::optional<int> threshold;
    // When set, strokes are the pixels at or above the threshold instead of those below it.
    bool invert = false;
};

// "open" through the command layer with GDAL's image work (and no other).
bool OpenRaster(const std::string& path, const OpenRequest& request, Session& session, Progress& progress) {
    // With no fallback reader, a file GDAL cannot open ends in an error here and is not passed on.
    // The object is new for each call, so nothing chosen for one image reaches the next.
    GdalImageSupport images(nullptr, GdalImageSupport::FixedChoice(request.threshold, request.invert), nullptr);
    return mz::OpenRaster(path, session, images, progress);
}

// The luminance the rules give a pixel of `spec`, written out from the
// definitions: BT.601 weights rounded, alpha laid over white, 16-bit samples
// rounded to 8 bits, palette entries through their colour.
int ExpectedLuminance(const ImageSpec& spec, std::size_t pixel, int bits) {
    // Brings a stored sample to 0..255. For 16 bits the 32767 rounds: 1000 gives 287767 / 65535 =
    // 4. With fewer than 8 bits the largest sample becomes 255, so at 4 bits 7 gives 7 * 255 / 15
    // = 119.
    auto to8 = [&](int v) {
        if (spec.type == GDT_UInt16) return (v * 255 + 32767) / 65535;
        if (bits < 8) return v * 255 / ((1 << bits) - 1);
        return v;
    };
    // Lays a channel over white with rounding: c = 100 at a = 128 gives (12800 + 32385 + 127) /
    // 255 = 177. At a = 0 the result is 255 whatever the colour.
    auto over = [](int c, int a) { return (c * a + 255 * (255 - a) + 127) / 255; };
    // The weights add up to 1000, so equal channels keep their value and white stays 255; the 500
    // rounds to nearest.
    auto y601 = [](int r, int g, int b) { return (299 * r + 587 * g + 114 * b + 500) / 1000; };
    const int* p = spec.samples.data() + pixel * static_cast<std::size_t>(spec.bands);
    // Comes before the band count is looked at: the one sample is an index here, and its size says
    // nothing about brightness.
    if (!spec.palette.empty()) {
        const auto& e = spec.palette[static_cast<std::size_t>(p[0])];
        return y601(over(e[0], e[3]), over(e[1], e[3]), over(e[2], e[3]));
    }
    // A no-data pixel counts as fully transparent, which over white is 255.
    if (spec.noData && p[0] == static_cast<int>(*spec.noData)) return 255;
    switch (spec.bands) {
        case 1: return to8(p[0]);
        case 2: return over(to8(p[0]), to8(p[1]));
        case 3: return y601(to8(p[0]), to8(p[1]), to8(p[2]));
        // Four bands: each colour goes over white first and is weighted afterwards. The order
        // matters, because both steps round.
        default: return y601(over(to8(p[0]), to8(p[3])), over(to8(p[1]), to8(p[3])), over(to8(p[2]), to8(p[3])));
    }
}

// Samples run from 0 to `top` inclusive, so with a palette `top` must be its number of entries
// minus one. The same seed gives the same samples again.
ImageSpec RandomSpec(const char* driver, int bands, GDALDataType type, int top, std::uint32_t seed) {
    ImageSpec spec{driver};
    // Both sides are odd: bilevel and 4-bit rows end inside a byte, and 16 x 16 tiles are only
    // partly filled at the right and bottom edges.
    spec.width = 37;
    spec.height = 23;
    spec.bands = bands;
    spec.type = type;
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> sample(0, top);
    spec.samples.resize(static_cast<std::size_t>(spec.width * spec.height * bands));
    for (int& v : spec.samples) v = sample(rng);
    return spec;
}

// The grid the rules give `spec` at `threshold`, shown as stored.
PixelGrid ExpectedGrid(const ImageSpec& spec, int bits, std::optional<int> threshold, bool invert = false) {
    // Zeroed first, since the loop below only adds to it.
    LuminanceHistogram histogram{};
    std::vector<int> luminance;
    for (std::size_t i = 0; i < static_cast<std::size_t>(spec.width * spec.height); ++i) {
        luminance.push_back(ExpectedLuminance(spec, i, bits));
        ++histogram[static_cast<std::size_t>(luminance.back())];
    }
    // Tests whether a threshold is present, not whether it is non-zero, so a given 0 is used as it
    // stands.
    const int t = threshold ? *threshold : OtsuThreshold(histogram);
    PixelGrid grid(spec.width, spec.height);
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            const int l = luminance[static_cast<std::size_t>(y * spec.width + x)];
            // The two conditions are complements: a pixel equal to t is background normally and a
            // stroke when inverted.
            grid[x][y] = (invert ? l >= t : l < t) ? kStroke : kBackground;
        }
    return grid;
}

::testing::AssertionResult SameGrid(const PixelGrid& a, const PixelGrid& b) {
    // Sizes go first, because the loops below index b by the bounds of a.
    if (a.width() != b.width() || a.height() != b.height())
        return ::testing::AssertionFailure()
               << a.width() << " x " << a.height() << " vs " << b.width() << " x " << b.height();
    for (int x = 0; x < a.width(); ++x)
        for (int y = 0; y < a.height(); ++y)
            if (a[x][y] != b[x][y]) return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

// Without `alpha` the fourth value is 255 and no number is drawn for it, so such a palette uses
// three draws an entry instead of four.
std::vector<std::array<short, 4>> RandomPalette(int entries, bool alpha, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> c(0, 255);
    std::vector<std::array<short, 4>> palette;
    for (int i = 0; i < entries; ++i)
        palette.push_back({static_cast<short>(c(rng)), static_cast<short>(c(rng)), static_cast<short>(c(rng)),
                           static_cast<short>(alpha ? c(rng) : 255)});
    return palette;
}

class Collected : public MessageSink {
public:
    void showMessage(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Builds one specification for each layout, writes it, opens it with Otsu's threshold and with
// 100, and compares the raster with ExpectedGrid, which is computed from the samples and not from
// the file. Encodings therefore have to be lossless.
TEST(GdalOpen, EveryTypeAndLayoutFollowsTheLuminanceRules) {
    struct Case {
        const char* file;
        ImageSpec spec;
        int bits = 8;
    };
    std::vector<Case> cases;
    // Takes the specification by value, so `s` below can be passed in and then changed for the
    // next case.
    auto add = [&](const char* file, ImageSpec spec, int bits = 8) { cases.push_back({file, std::move(spec), bits}); };
    add("grey.png", RandomSpec("PNG", 1, GDT_Byte, 255, 1));
    add("grey16.png", RandomSpec("PNG", 1, GDT_UInt16, 65535, 2));
    add("rgb.png", RandomSpec("PNG", 3, GDT_Byte, 255, 3));
    {
        ImageSpec s = RandomSpec("PNG", 4, GDT_Byte, 255, 4);
        s.lastBandAlpha = true;
        add("rgba.png", s);
        // Assigning a new specification resets the options, palette and alpha flag as well, so
        // nothing carries over from the case before.
        s = RandomSpec("PNG", 4, GDT_UInt16, 65535, 5);
        s.lastBandAlpha = true;
        add("rgba16.png", s);
        s = RandomSpec("PNG", 2, GDT_Byte, 255, 6);
        s.lastBandAlpha = true;
        add("grey-alpha.png", s);
        // Samples go up to 11 to match the 12 palette entries made next.
        s = RandomSpec("PNG", 1, GDT_Byte, 11, 7);
        s.palette = RandomPalette(12, true, 7);
        add("palette-alpha.png", s);
        s = RandomSpec("PNG", 1, GDT_Byte, 1, 8);
        s.options = {"NBITS=1"};
        // The 1 tells ExpectedLuminance that samples are 0 or 1 and stand for 0 and 255; the
        // specification itself still says GDT_Byte.
        add("bilevel.png", s, 1);
        s = RandomSpec("PNG", 1, GDT_Byte, 15, 9);
        s.options = {"NBITS=4"};
        add("grey4.png", s, 4);
        s = RandomSpec("PNG", 1, GDT_Byte, 255, 10);
        // Sets samples 0, 7, 14 up to 413 of the 851 to the no-data value, so the transparent case
        // occurs whatever the generator drew.
        for (int i = 0; i < 60; ++i) s.samples[static_cast<std::size_t>(i * 7)] = 77;
        s.noData = 77;  // written as the PNG's transparent grey
        add("transparent-grey.png", s);
    }
    add("grey.tif", RandomSpec("GTiff", 1, GDT_Byte, 255, 11));
    add("rgb16.tif", RandomSpec("GTiff", 3, GDT_UInt16, 65535, 12));
    {
        ImageSpec s = RandomSpec("GTiff", 4, GDT_Byte, 255, 13);
        s.lastBandAlpha = true;
        // ALPHA=UNASSOCIATED stores the colours not multiplied by alpha, as the expected values
        // assume. Tiles of 16 split the 37 x 23 image into 3 x 2 blocks, with partial ones at the
        // edges.
        s.options = {"ALPHA=UNASSOCIATED", "TILED=YES", "BLOCKXSIZE=16", "BLOCKYSIZE=16", "COMPRESS=DEFLATE"};
        add("rgba-tiled.tif", s);
        s = RandomSpec("GTiff", 1, GDT_Byte, 199, 14);
        s.palette = RandomPalette(200, false, 14);
        add("palette.tif", s);
        s = RandomSpec("GTiff", 1, GDT_Byte, 1, 15);
        s.options = {"NBITS=1"};
        add("bilevel.tif", s, 1);
        s = RandomSpec("BMP", 1, GDT_Byte, 255, 16);
        s.palette = RandomPalette(256, false, 16);
        add("palette.bmp", s);
        s = RandomSpec("GIF", 1, GDT_Byte, 255, 17);
        s.palette = RandomPalette(256, false, 17);
        add("palette.gif", s);
        s = RandomSpec("WEBP", 4, GDT_Byte, 255, 18);
        for (std::size_t i = 3; i < s.samples.size(); i += 4) s.samples[i] = std::max(1, s.samples[i]);
        s.lastBandAlpha = true;
        s.options = {"LOSSLESS=TRUE"};
        add("rgba.webp", s);
        s = RandomSpec("JP2OpenJPEG", 3, GDT_Byte, 255, 19);
        // Reversible coding at full quality returns the exact samples. Any loss could push a pixel
        // across the threshold and change the raster.
        s.options = {"REVERSIBLE=YES", "QUALITY=100"};
        add("rgb.jp2", s);
    }
    add("rgb.bmp", RandomSpec("BMP", 3, GDT_Byte, 255, 20));
    add("grey.pgm", RandomSpec("PNM", 1, GDT_Byte, 255, 21));
    add("rgb.ppm", RandomSpec("PNM", 3, GDT_Byte, 255, 22));
    add("rgb.webp", [] {
        ImageSpec s = RandomSpec("WEBP", 3, GDT_Byte, 255, 23);
        s.options = {"LOSSLESS=TRUE"};
        return s;
    }());

    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.path(c.file);
        ASSERT_TRUE(test::WriteImage(path, c.spec));
        for (const std::optional<int> threshold : {std::optional<int>(), std::optional<int>(100)}) {
            Session session;
            // A line and a thinning count are put in beforehand to see what an open resets: the
            // line must be gone afterwards, while the count stays at 2.
            session.theMap.addLine().addPoint(1, 1);
            session.thinningCount = 2;
            Progress progress;
            OpenRequest request;
            request.threshold = threshold;
            ASSERT_TRUE(OpenRaster(path, request, session, progress));
            EXPECT_TRUE(SameGrid(session.pixels, ExpectedGrid(c.spec, c.bits, threshold)));
            EXPECT_EQ(session.theMap.lineCount, 0);
            EXPECT_EQ(session.theMap.width, c.spec.width);
            EXPECT_EQ(session.theMap.height, c.spec.height);
            EXPECT_EQ(session.thinningCount, 2);
            // Progress is counted in image rows, so it ends at the height.
            EXPECT_EQ(progress.max(), c.spec.height);
            EXPECT_EQ(progress.position(), c.spec.height);
        }
    }

    // A VRT reads what it points at.
    const std::string vrt = dir.path("grey.vrt");
    GDALDatasetH tif = GDALOpen(dir.path("grey.tif").c_str(), GA_ReadOnly);
    // Closing the copy is what writes the VRT's XML. The source dataset stays open until the copy
    // is done.
    GDALClose(GDALCreateCopy(GDALGetDriverByName("VRT"), vrt.c_str(), tif, FALSE, nullptr, nullptr, nullptr));
    GDALClose(tif);
    Session fromVrt, fromTif;
    Progress progress;
    // The empty braces are a default OpenRequest: Otsu's threshold, not inverted.
    ASSERT_TRUE(OpenRaster(vrt, {}, fromVrt, progress));
    ASSERT_TRUE(OpenRaster(dir.path("grey.tif"), {}, fromTif, progress));
    EXPECT_TRUE(SameGrid(fromVrt.pixels, fromTif.pixels));
}

TEST(GdalOpen, InvertTakesTheExactComplement) {
    TempDir dir;
    ImageSpec ramp{"PNG"};
    // One pixel for each luminance from 0 to 255, in two equal rows; the plain raster is checked
    // on row 0 and the inverted one on row 1.
    ramp.width = 256;
    ramp.height = 2;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x) ramp.samples.push_back(x);
    ASSERT_TRUE(test::WriteImage(dir.path("ramp.png"), ramp));
    // Includes both ends: at 0 the plain raster has no stroke and the inverted one is all strokes,
    // while at 255 only x = 255 is plain background.
    for (int threshold : {0, 1, 128, 255}) {
        Session plain, inverted;
        Progress progress;
        OpenRequest request;
        request.threshold = threshold;
        ASSERT_TRUE(OpenRaster(dir.path("ramp.png"), request, plain, progress));
        request.invert = true;
        ASSERT_TRUE(OpenRaster(dir.path("ramp.png"), request, inverted, progress));
        for (int x = 0; x < 256; ++x) {
            // The comparison is strict: at threshold 128, 127 is a stroke and 128 is not.
            ASSERT_EQ(plain.pixels[x][0], x < threshold ? kStroke : kBackground) << threshold << " " << x;
            ASSERT_EQ(inverted.pixels[x][1], x >= threshold ? kStroke : kBackground) << threshold << " " << x;
        }
    }
    // Light strokes on a dark ground with Otsu's threshold: the strokes.
    ImageSpec dark = RandomSpec("PNG", 1, GDT_Byte, 0, 1);
    // Two clearly separated levels. The index runs on through the rows, and 37 leaves a remainder
    // of 2 when divided by 5, so the light pixels shift from row to row and do not form columns.
    for (std::size_t i = 0; i < dark.samples.size(); ++i) dark.samples[i] = i % 5 == 0 ? 230 : 20;
    ASSERT_TRUE(test::WriteImage(dir.path("dark.png"), dark));
    Session s;
    Progress progress;
    OpenRequest request;
    request.invert = true;
    ASSERT_TRUE(OpenRaster(dir.path("dark.png"), request, s, progress));
    for (int y = 0; y < dark.height; ++y)
        for (int x = 0; x < dark.width; ++x)
            ASSERT_EQ(s.pixels[x][y], (y * dark.width + x) % 5 == 0 ? kStroke : kBackground);
}

TEST(GdalOpen, PreviewFitsAndSamplesTheNearestPixel) {
    struct Case {
        // The expected sizes show the rule: one scale for both sides, rounded down, but at least
        // 1. 256 x 64 is limited by the width, 560 / 256 = 2.1875, giving 140 rows. 3000 x 10
        // would be 1.87 rows and becomes 1; 10 x 5000 would be 0.84 columns and becomes 1 too.
        // Small images are enlarged.
        int width, height, maxWidth, maxHeight, previewWidth, previewHeight;
    };
    for (const Case& c : std::vector<Case>{{256, 64, 560, 420, 560, 140},
                                           {40, 30, 560, 420, 560, 420},
                                           {3000, 10, 560, 420, 560, 1},
                                           {10, 5000, 560, 420, 1, 420},
                                           {1, 1, 560, 420, 420, 420}}) {
        LuminanceGrid grid(c.width, c.height);
        // Steps of 7 across and 3 down give adjacent pixels different values, so a sample taken
        // one pixel off is noticed.
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < c.height; ++y) grid[x][y] = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
        const LuminancePreview p = PreviewOf(grid, c.maxWidth, c.maxHeight);
        ASSERT_EQ(p.width, c.previewWidth) << c.width << " x " << c.height;
        ASSERT_EQ(p.height, c.previewHeight) << c.width << " x " << c.height;
        ASSERT_EQ(p.luminance.size(), static_cast<std::size_t>(p.width * p.height));
        for (int py = 0; py < p.height; ++py)
            for (int px = 0; px < p.width; ++px) {
                // The pixel under the preview pixel's centre.
                const int x = static_cast<int>((px + 0.5) * c.width / p.width);
                // The 0.5 aims at the middle of the preview pixel: with 10 rows shown as one, 0.5
                // * 10 / 1 = 5 picks row 5 and not row 0.
                const int y = static_cast<int>((py + 0.5) * c.height / p.height);
                ASSERT_EQ(p.luminance[static_cast<std::size_t>(py * p.width + px)], grid[x][y]) << px << " " << py;
            }
    }
}

TEST(GdalOpen, ReadingTwiceForALargeImageGivesTheSameChoiceAndRaster) {
    // An image larger than the luminance budget is read twice (histogram and
    // preview, then the raster); with the budget at 0 every image is.
    TempDir dir;
    struct Case {
        const char* file;
        RasterFileKind kind;
        ImageSpec spec;
    };
    // One grey, one with alpha and one with 16-bit colour, so the second reading is tried with
    // different sample conversions.
    std::vector<Case> cases = {{"grey.png", RasterFileKind::Png, RandomSpec("PNG", 1, GDT_Byte, 255, 11)},
                               {"rgba.png", RasterFileKind::Png, RandomSpec("PNG", 4, GDT_Byte, 255, 12)},
                               {"wide.tif", RasterFileKind::Tiff, RandomSpec("GTiff", 3, GDT_UInt16, 65535, 13)}};
    cases[2].spec.width = 301;
    cases[2].spec.height = 3;
    // The random image had 37 * 23 * 3 = 2553 samples and the new shape needs 301 * 3 * 3 = 2709;
    // the 156 added ones are 4000.
    cases[2].spec.samples.resize(301 * 3 * 3, 4000);
    for (const Case& c : cases) {
        ASSERT_TRUE(test::WriteImage(dir.path(c.file), c.spec)) << c.file;
        struct Seen {
            LuminanceHistogram histogram{};
            LuminancePreview preview;
            std::optional<PixelGrid> grid;
        };
        auto read = [&](std::uint64_t budget, std::optional<int> threshold, bool invert) {
            // Shared, because the chooser given to `images` holds it as well and the caller still
            // uses it after `images` is gone.
            auto seen = std::make_shared<Seen>();
            GdalImageSupport images(
                nullptr,
                [seen, threshold, invert](const LuminanceHistogram& h, const LuminancePreview& p) {
                    // Records what the chooser was shown before answering, so the two ways of
                    // reading can be compared on their input as well as on the raster.
                    seen->histogram = h;
                    seen->preview = p;
                    // The threshold is worked out from the histogram just shown: if a reading
                    // delivered a different one, the raster could change with it.
                    return std::optional<ThresholdChoice>(
                        ThresholdChoice{threshold ? *threshold : OtsuThreshold(h), invert});
                },
                nullptr);
            // The limits are set before readImage, the call that uses them.
            images.luminanceBudget = budget;
            images.previewWidth = 50;
            images.previewHeight = 40;
            Progress progress;
            seen->grid = images.readImage(dir.path(c.file), c.kind, progress);
            return seen;
        };
        for (const auto& [threshold, invert] : std::vector<std::pair<std::optional<int>, bool>>{
                 {std::nullopt, false}, {std::nullopt, true}, {100, false}}) {
            // 64 << 20 is 67108864, far above these images' pixel counts, so this run keeps the
            // luminance and reads once.
            const auto once = read(std::uint64_t{64} << 20, threshold, invert);
            const auto twice = read(0, threshold, invert);
            EXPECT_EQ(once->histogram, twice->histogram) << c.file;
            EXPECT_EQ(once->preview.width, twice->preview.width) << c.file;
            EXPECT_EQ(once->preview.height, twice->preview.height) << c.file;
            EXPECT_EQ(once->preview.luminance, twice->preview.luminance) << c.file;
            // Both results are optional and are dereferenced next, so this stops the test if
            // either is missing.
            ASSERT_TRUE(once->grid && twice->grid) << c.file;
            EXPECT_TRUE(SameGrid(*once->grid, *twice->grid)) << c.file << " " << invert;
        }
    }
}

TEST(GdalOpen, OrientationTagIsApplied) {
    // 16 x 24 stored, in flat 8 x 8 blocks that JPEG keeps exactly.
    ImageSpec spec{"JPEG"};
    spec.width = 16;
    spec.height = 24;
    const char* blocks[] = {"#.", "..", ".#"};
    // Each character stands for one 8 x 8 block; y / 8 and x / 8 pick it. Strokes are the top-left
    // and the bottom-right block.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 16; ++x) spec.samples.push_back(blocks[y / 8][x / 8] == '#' ? 0 : 255);
    spec.options = {"QUALITY=100"};
    TempDir dir;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        spec.metadata = {"EXIF_Orientation=" + std::to_string(orientation)};
        const std::string path = dir.path("o" + std::to_string(orientation) + ".jpg");
        ASSERT_TRUE(test::WriteImage(path, spec));
        Session s;
        Progress progress;
        ASSERT_TRUE(OpenRaster(path, {}, s, progress));
        // Orientations 5 to 8 exchange rows and columns, so the 16 x 24 image is shown as 24 x 16.
        const bool turned = orientation >= 5;
        ASSERT_EQ(s.pixels.width(), turned ? 24 : 16);
        ASSERT_EQ(s.pixels.height(), turned ? 16 : 24);
        // The stored top-left block (the only stroke of the top row) as shown.
        const int w = 16, h = 24;
        // Where the stored pixel (0, 0) ends up, listed by orientation from 1 on. For 6, a quarter
        // turn clockwise, it goes to the top-right corner: (h - 1, 0) = (23, 0).
        const std::pair<int, int> shown[] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1},
                                             {0, 0}, {h - 1, 0}, {h - 1, w - 1}, {0, w - 1}};
        const auto [sx, sy] = shown[orientation - 1];
        EXPECT_EQ(s.pixels[sx][sy], kStroke);
        // The stored top-right pixel is background wherever it goes.
        const std::pair<int, int> other[] = {{w - 1, 0}, {0, 0},         {0, h - 1}, {w - 1, h - 1},
                                             {0, w - 1}, {h - 1, w - 1}, {h - 1, 0}, {0, 0}};
        const auto [ox, oy] = other[orientation - 1];
        EXPECT_EQ(s.pixels[ox][oy], kBackground);
        int strokes = 0;
        for (int x = 0; x < s.pixels.width(); ++x)
            for (int y = 0; y < s.pixels.height(); ++y) strokes += s.pixels[x][y] == kStroke;
        // Two blocks of 64 pixels, whichever way they are turned.
        EXPECT_EQ(strokes, 128);
    }
}

// A colour sheet as samples: brown lines (rows 6-8 and 20-22) and a blue
// column (26-28) on a green tint; a grey copy of it with `grey`.
ImageSpec SheetSpec(const char* driver, bool grey = false) {
    ImageSpec spec{driver};
    spec.width = 40;
    spec.height = 30;
    spec.bands = 3;
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            std::array<int, 3> c{212, 232, 192};
            // The blue test comes after the brown one and wins where they cross, so the brown
            // lines are interrupted at columns 26 to 28.
            if ((y >= 6 && y <= 8) || (y >= 20 && y <= 22)) c = {139, 69, 19};
            if (x >= 26 && x <= 28) c = {30, 90, 210};
            // Copies red into green and blue. There are still three bands, but each pixel is
            // neutral.
            if (grey) c[1] = c[2] = c[0];
            spec.samples.insert(spec.samples.end(), c.begin(), c.end());
        }
    return spec;
}

// Reads the same sheet with different inks and choosers and compares the outcomes. Each read
// returns the grid and counts which chooser was asked, so the test sees the raster and also the
// question that led to it.
TEST(GdalOpen, ColoursChosenForAnImageOpenItAsTheGivenInkColoursDo) {
    TempDir dir;
    ASSERT_TRUE(test::WriteImage(dir.path("sheet.png"), SheetSpec("PNG")));
    ASSERT_TRUE(test::WriteImage(dir.path("grey.png"), SheetSpec("PNG", true)));
    const Rgb brown{139, 69, 19};
    // What the chooser of colour images was shown, and what it answers.
    struct Asked {
        int threshold = 0;  // times the threshold chooser was asked
        int colour = 0;     // times the colour chooser was
        ColourPreview preview;
    };
    // `given` is the ink list set in advance. `answer` is what the colour chooser replies: absent,
    // no such chooser is installed; an empty list keeps the threshold; otherwise it names the
    // inks.
    auto read = [&](const std::string& file, std::vector<Rgb> given, std::optional<std::vector<Rgb>> answer,
                    std::uint64_t budget, Asked& asked) {
        GdalImageSupport images(
            nullptr,
            [&asked](const LuminanceHistogram& h, const LuminancePreview&) {
                // Counting here shows when the open fell back to the plain threshold question.
                ++asked.threshold;
                return std::optional<ThresholdChoice>(ThresholdChoice{OtsuThreshold(h), false});
            },
            nullptr);
        images.inks = given;
        if (answer)
            images.chooseInk = [&asked, answer](const LuminanceHistogram& h, const LuminancePreview&,
                                                const ColourPreview& preview, std::vector<Rgb>& inks) {
                ++asked.colour;
                asked.preview = preview;
                // The picked colours go back through this reference, beside the returned
                // threshold.
                inks = *answer;
                return std::optional<ThresholdChoice>(ThresholdChoice{OtsuThreshold(h), false});
            };
        images.luminanceBudget = budget;
        Progress progress;
        std::optional<PixelGrid> grid = images.readImage(dir.path(file), RasterFileKind::Png, progress);
        EXPECT_EQ(images.inks, given);  // the colours chosen are not kept for the next image
        return grid;
    };
    // The first budget lets the luminance be kept, the second forces a second reading; the answers
    // must not depend on that.
    for (const std::uint64_t budget : {std::uint64_t{64} << 20, std::uint64_t{0}}) {
        SCOPED_TRACE(budget);
        Asked none, withInk, picked, declined, grey;
        const std::optional<PixelGrid> threshold = read("sheet.png", {}, std::nullopt, budget, none);
        const std::optional<PixelGrid> given = read("sheet.png", {brown}, std::nullopt, budget, withInk);
        EXPECT_EQ(none.threshold, 1);
        // Inks given in advance settle the matter, so neither chooser is asked.
        EXPECT_EQ(withInk.threshold + withInk.colour, 0);
        ASSERT_TRUE(threshold && given);

        // Brown picked: the raster the given ink colour makes, only the brown rows stroke.
        const std::optional<PixelGrid> chosen = read("sheet.png", {}, std::vector<Rgb>{brown}, budget, picked);
        EXPECT_EQ(picked.colour, 1);
        EXPECT_EQ(picked.threshold, 0);
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(SameGrid(*chosen, *given));
        // Row 7 lies in the first brown line and row 21 in the second, both away from the blue
        // column.
        for (const auto& [x, y] : {std::pair{0, 7}, {39, 21}}) EXPECT_EQ((*chosen)[x][y], kStroke);
        // Column 27 is blue and (10, 12) is the tint, so neither may count as brown.
        for (const auto& [x, y] : {std::pair{27, 0}, {27, 15}, {10, 12}}) EXPECT_EQ((*chosen)[x][y], kBackground);
        // The picture as shown, and the classes (tint, brown, blue) as --colours finds them.
        EXPECT_EQ(picked.preview.width, 560);
        EXPECT_EQ(picked.preview.height, 420);
        EXPECT_EQ(picked.preview.pixels[0], (Rgb{212, 232, 192}));
        // Preview row 7 * 14 = 98 and column 100 lead back to stored pixel (7, 7), inside the
        // first brown line.
        EXPECT_EQ(picked.preview.pixels[7 * 14 * 560 + 100], brown);
        Progress progress;
        // Found by a separate image object on the same file, so the preview's classes are compared
        // with an independent run.
        const std::vector<ColourClass> classes =
            GdalImage(dir.path("sheet.png"), "sheet", nullptr).colourClasses(progress);
        ASSERT_EQ(picked.preview.classes.size(), 3u);
        ASSERT_EQ(classes.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(picked.preview.classes[i].colour, classes[i].colour);

        // The threshold chosen in the same dialog: the threshold's raster.
        const std::optional<PixelGrid> kept = read("sheet.png", {}, std::vector<Rgb>{}, budget, declined);
        EXPECT_EQ(declined.colour, 1);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(SameGrid(*kept, *threshold));

        // Grey pixels stored in colour: nothing to pick, the threshold is asked.
        ASSERT_TRUE(read("grey.png", {}, std::vector<Rgb>{brown}, budget, grey));
        EXPECT_EQ(grey.colour, 0);
        EXPECT_EQ(grey.threshold, 1);
    }
}

TEST(GdalOpen, ColourPictureIsShownAsTheLuminancePicture) {
    // Any orientation: the colour picture's luminance is the luminance picture's.
    ImageSpec spec = SheetSpec("JPEG");
    spec.width = 40;
    TempDir dir;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        spec.metadata = {"EXIF_Orientation=" + std::to_string(orientation)};
        const std::string path = dir.path("o" + std::to_string(orientation) + ".jpg");
        ASSERT_TRUE(test::WriteImage(path, spec));
        GdalImage image(path, "o", nullptr);
        EXPECT_TRUE(image.coloured());
        Progress progress;
        // The box of 50 x 45 is not square, and orientations 5 to 8 swap the sides, so a width and
        // height exchanged in one preview only would not fit the other.
        const ColourPreview colour = image.colourPreview(50, 45, progress);
        LuminanceHistogram histogram{};
        const LuminancePreview luminance = PreviewOf(image.luminance(histogram, progress), 50, 45);
        ASSERT_EQ(colour.width, luminance.width);
        ASSERT_EQ(colour.height, luminance.height);
        for (std::size_t i = 0; i < colour.pixels.size(); ++i) {
            const Rgb& c = colour.pixels[i];
            // The same rounded weights as in ExpectedLuminance. Equality is exact, so both
            // previews must sample the same stored pixel and not merely a similar one.
            ASSERT_EQ((299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000, luminance.luminance[i]) << i;
        }
    }
}

// Runs `body` with standard error redirected into a pipe; what was written.
std::string StandardErrorOf(const std::function<void()>& body) {
    // `body` has to return normally, as the redirection is undone only after it; callers catch
    // exceptions inside. Nothing reads the pipe while it runs, so its output has to fit in the
    // pipe's buffer.
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // Sends text already buffered to the real standard error, so it is not taken for output of
    // `body`.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    body();
    // Flushed while descriptor 2 still is the pipe; later, the text would go to the terminal and
    // be missed.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    char buffer[4096];
    // The loop ends at 0, end of file, or at -1, which a non-blocking pipe returns when nothing is
    // waiting. A silent `body` therefore gives an empty string without a hang.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    return text;
}

// Each file must fail with an error that names it, print nothing to standard error and leave the
// session as it was.
TEST(GdalOpen, DamagedTruncatedAndUnknownFilesAreRefusedQuietly) {
    TempDir dir;
    std::vector<std::pair<std::string, ImageSpec>> images = {
        {"a.png", RandomSpec("PNG", 1, GDT_Byte, 255, 1)},         {"a.tif", RandomSpec("GTiff", 3, GDT_Byte, 255, 2)},
        {"a.bmp", RandomSpec("BMP", 3, GDT_Byte, 255, 3)},         {"a.pgm", RandomSpec("PNM", 1, GDT_Byte, 255, 4)},
        {"a.jpg", RandomSpec("JPEG", 1, GDT_Byte, 255, 5)},        {"a.webp", RandomSpec("WEBP", 3, GDT_Byte, 255, 6)},
        {"a.jp2", RandomSpec("JP2OpenJPEG", 1, GDT_Byte, 255, 7)},
    };
    {
        ImageSpec gif = RandomSpec("GIF", 1, GDT_Byte, 255, 8);
        // The samples reach 255, so the palette needs all 256 entries.
        gif.palette = RandomPalette(256, false, 8);
        images.emplace_back("a.gif", gif);
    }
    std::vector<std::pair<std::string, std::string>> cases;  // file, what the message says
    for (auto& [name, spec] : images) {
        spec.width = 300;
        spec.height = 200;
        // Enlarged so that the cut falls well inside the pixel data. The random samples stay in
        // front and the added ones are 17.
        spec.samples.resize(static_cast<std::size_t>(300 * 200 * spec.bands), 17);
        ASSERT_TRUE(test::WriteImage(dir.path(name), spec)) << name;
        const std::string bytes = test::ReadAll(dir.path(name));
        // Keeps the first two thirds: the beginning with the signature survives, and the end of
        // the data is lost.
        test::WriteAll(dir.path("cut-" + name), bytes.substr(0, bytes.size() * 2 / 3));
        // The empty text is found in any message, so these cases require only the file's name in
        // it.
        cases.emplace_back("cut-" + name, "");
    }
    test::WriteAll(dir.path("notes.txt"), "hello");
    cases.emplace_back("notes.txt", "nor a selection file");
    // Has the signature of a GIF, so the type is recognised and the failure comes later than for
    // notes.txt.
    test::WriteAll(dir.path("fake.gif"), "GIF89a and then nothing");
    cases.emplace_back("fake.gif", "fake.gif");
    cases.emplace_back("missing.png", "No such file");

    for (const auto& [file, mentions] : cases) {
        SCOPED_TRACE(file);
        Session s;
        // A line and a marked coordinate system, checked after the failure, show that a refused
        // file does not replace what was open.
        s.theMap.addLine().addPoint(1, 1);
        s.georef.srsWkt = "kept";
        Progress progress;
        // The names are captured as new variables because a lambda cannot capture structured
        // bindings directly in C++17.
        const std::string err = StandardErrorOf([&, file = file, mentions = mentions] {
            try {
                OpenRaster(dir.path(file), {}, s, progress);
                ADD_FAILURE() << "opened";
            } catch (const MezorinError& e) {
                const std::string what = e.what();
                EXPECT_NE(what.find(dir.path(file)), std::string::npos) << what;
                EXPECT_NE(what.find(mentions), std::string::npos) << what;
            }
        });
        EXPECT_EQ(err, "");
        EXPECT_EQ(s.theMap.lineCount, 1);
        EXPECT_EQ(s.georef.srsWkt, "kept");
    }
}

// The georeference as GDAL itself reports it.
struct GdalSays {
    std::array<double, 6> transform{};
    OGRSpatialReferenceH srs = nullptr;
    explicit GdalSays(const std::string& path) {
        GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
        GDALGetGeoTransform(ds, transform.data());
        // The reference returned belongs to the dataset and goes away with it, so a clone is kept,
        // which the destructor frees.
        if (OGRSpatialReferenceH s = GDALGetSpatialRef(ds)) srs = OSRClone(s);
        GDALClose(ds);
    }
    ~GdalSays() {
        if (srs != nullptr) OSRDestroySpatialReference(srs);
    }
};

// Compares what the two definitions mean and not their text, since one system can be written as
// WKT in several ways. A definition that cannot be parsed gives false.
bool SameSrs(const std::string& wkt, const char* definition) {
    OGRSpatialReferenceH a = OSRNewSpatialReference(nullptr);
    OGRSpatialReferenceH b = OSRNewSpatialReference(nullptr);
    const bool same = OSRSetFromUserInput(a, wkt.c_str()) == OGRERR_NONE &&
                      OSRSetFromUserInput(b, definition) == OGRERR_NONE && OSRIsSame(a, b);
    OSRDestroySpatialReference(a);
    OSRDestroySpatialReference(b);
    return same;
}

TEST(Georeference, GeoTiffWorldFileAndPrjAsGdalReadsThem) {
    TempDir dir;
    const std::string tif = std::string(MEZORIN_TEST_DATA) + "/geo_czechia.tif";
    Session s;
    Progress progress;
    ASSERT_TRUE(OpenRaster(tif, {}, s, progress));
    const GdalSays gdal(tif);
    ASSERT_TRUE(s.georef.geoTransform);
    // Exact equality of the doubles: the transform has to be taken over, not recomputed.
    EXPECT_EQ(*s.georef.geoTransform, gdal.transform);
    EXPECT_TRUE(SameSrs(s.georef.srsWkt, "EPSG:3857"));
    EXPECT_EQ(s.pixels.width(), 1500);

    // The PNG with its world file and .prj: the world file names the centre of
    // the upper-left pixel, the transform its corner.
    for (const char* ext : {".png", ".pgw", ".prj"})
        std::filesystem::copy_file(std::string(MEZORIN_TEST_DATA) + "/geo_czechia_world" + ext,
                                   dir.path(std::string("w") + ext));
    Session w;
    ASSERT_TRUE(OpenRaster(dir.path("w.png"), {}, w, progress));
    ASSERT_TRUE(w.georef.geoTransform);
    // Refers into w's georeference, so it is used only before w is opened again below.
    const auto& t = *w.georef.geoTransform;
    EXPECT_DOUBLE_EQ(t[1], 519.4909570353);
    EXPECT_DOUBLE_EQ(t[5], -519.4909570353);
    // From the pixel's centre to its corner is half a pixel, about 259.75 to the left; the next
    // line goes the same distance up, since y falls from row to row.
    EXPECT_DOUBLE_EQ(t[0], 1336093.634998 - 519.4909570353 / 2);
    EXPECT_DOUBLE_EQ(t[3], 6683180.009038 + 519.4909570353 / 2);
    EXPECT_EQ(t[2], 0.0);
    EXPECT_EQ(t[4], 0.0);
    EXPECT_TRUE(SameSrs(w.georef.srsWkt, "EPSG:3857"));
    // The same raster as the GeoTIFF, and the same place.
    EXPECT_TRUE(w.pixels.samePixels(s.pixels));
    // A tolerance is needed here: the world file gives its numbers as rounded text, the GeoTIFF as
    // binary doubles.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(t[static_cast<std::size_t>(i)], gdal.transform[static_cast<std::size_t>(i)], 1e-3) << i;

    // An image without georeferencing clears the last one.
    std::filesystem::remove(dir.path("w.pgw"));
    // With both side files gone the same PNG carries no position, and the values from the earlier
    // open must not stay in the session.
    std::filesystem::remove(dir.path("w.prj"));
    ASSERT_TRUE(OpenRaster(dir.path("w.png"), {}, w, progress));
    EXPECT_TRUE(w.georef.empty());

    // A selection file takes a world file and .prj beside it.
    WriteSelectionFile(dir.path("sel.bis"), s.pixels);
    ASSERT_TRUE(OpenRaster(dir.path("sel.bis"), {}, w, progress));
    EXPECT_TRUE(w.georef.empty());
    // A world file lists x size, two rotation terms, y size and then the centre of the first
    // pixel. Half of 2 is 1, so the centre (101, 199) becomes the corner (100, 200) in the
    // transform expected below.
    test::WriteAll(dir.path("sel.wld"), "2\n0\n0\n-2\n101\n199\n");
    // The .prj holds an EPSG code and no WKT, which is accepted as well.
    test::WriteAll(dir.path("sel.prj"), "EPSG:32633");
    ASSERT_TRUE(OpenRaster(dir.path("sel.bis"), {}, w, progress));
    EXPECT_EQ(w.georef.geoTransform, (std::array<double, 6>{100, 2, 0, 200, 0, -2}));
    EXPECT_TRUE(SameSrs(w.georef.srsWkt, "EPSG:32633"));
}

TEST(Georeference, WorldFilesAndDefinitionsGivenByTheUser) {
    TempDir dir;
    test::WriteAll(dir.path("a.tfw"), "0.5\n0\n0\n-0.5\n10.25\n20.75\n");
    // The centre (10.25, 20.75) moves by half of 0.5 to the corner (10, 21).
    EXPECT_EQ(ReadWorldFile(dir.path("a.tfw")), (std::array<double, 6>{10, 0.5, 0, 21, 0, -0.5}));
    // Wrong in two ways: the second line is no number, and four lines are absent.
    test::WriteAll(dir.path("bad.tfw"), "0.5\nzero\n");
    for (const char* file : {"bad.tfw", "missing.tfw"}) {
        try {
            ReadWorldFile(dir.path(file));
            ADD_FAILURE() << file;
        } catch (const MezorinError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.path(file)), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(SameSrs(CoordinateSystemWkt("EPSG:3857"), "EPSG:3857"));
    // The PROJ string describes UTM zone 33 on WGS 84, which is what EPSG:32633 stands for.
    EXPECT_TRUE(SameSrs(CoordinateSystemWkt("+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs"), "EPSG:32633"));
    // The result is fed back in, so WKT made by the function must be accepted by it too.
    EXPECT_TRUE(SameSrs(CoordinateSystemWkt(CoordinateSystemWkt("EPSG:5514")), "EPSG:5514"));
    // The argument may also be the path of a .prj file.
    EXPECT_TRUE(SameSrs(CoordinateSystemWkt(MEZORIN_TEST_DATA "/geo_czechia_world.prj"), "EPSG:3857"));
    for (const char* bad : {"EPSG:999999", "nonsense", ""}) {
        try {
            CoordinateSystemWkt(bad);
            ADD_FAILURE() << bad;
        } catch (const MezorinError& e) {
            // The quotes are part of the search: for the empty definition the message has to
            // contain ''.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + bad + "'"), std::string::npos) << e.what();
        }
    }
}

TEST(Georeference, GivenTransformAndSystemReplaceWhatAnyFileSays) {
    TempDir dir;
    test::WriteAll(dir.path("in.bis"), test::RandomSelectionBytes(9, 7, 0.3, 1));
    const std::string tif = std::string(MEZORIN_TEST_DATA) + "/geo_czechia.tif";
    GdalImageSupport images(nullptr, GdalImageSupport::FixedChoice(std::nullopt, false), nullptr);
    test::FakeHost host(images);
    Session session;
    CommandState state;
    CommandRunner runner(session, state, host);
    runner.options.geoTransform = std::array<double, 6>{1000, 0.5, 0, 2001, 0, -0.5};
    runner.options.srsWkt = CoordinateSystemWkt("EPSG:5514");
    // One file with a georeference of its own and one without; both must end with the given
    // values.
    for (const std::string& file : {tif, dir.path("in.bis")}) {
        ASSERT_TRUE(runner.open(file));
        EXPECT_EQ(session.georef.geoTransform, runner.options.geoTransform) << file;
        EXPECT_TRUE(SameSrs(session.georef.srsWkt, "EPSG:5514")) << file;
    }
    // Only the coordinate system: the GeoTIFF keeps its own transform.
    runner.options.geoTransform.reset();
    // Each part is replaced separately: with the transform reset, the pixel size of about 519.49
    // comes from the file again, while the given system still applies.
    ASSERT_TRUE(runner.open(tif));
    ASSERT_TRUE(session.georef.geoTransform);
    EXPECT_NEAR((*session.georef.geoTransform)[1], 519.49, 0.01);
    EXPECT_TRUE(SameSrs(session.georef.srsWkt, "EPSG:5514"));
}

// A NaN, infinite, zero or singular georeference was taken at open; the
// exports then failed late or put every line on one point. Now the pixels
// open without it and the user is told, naming the file; a world file the
// user gives is refused.
TEST(Georeference, UnusableTransformsAreDroppedAtOpenAndRefusedFromTheUser) {
    struct Case {
        const char* worldFile;
        const char* says;
    };
    // No area means that x size * y size minus the product of the rotation terms is zero: 1 * 4 -
    // 2 * 2 in the fourth case. In the fifth, 1e-200 * 1e-200 is too small for a double and
    // becomes 0. In the last, products of 1e308 exceed the largest double.
    const Case cases[] = {
        {"nan\n0\n0\n-1\n10\n20\n", "not a finite number"},
        {"1\n0\n0\n-1\ninf\n20\n", "not a finite number"},
        {"1\n1\n0\n0\n10\n20\n", "pixels of no area"},  // rows of no height (GDAL refuses all zeros itself)
        {"1\n2\n2\n4\n10\n20\n", "pixels of no area"},
        {"1e-200\n0\n0\n1e-200\n10\n20\n", "pixels of no area"},
        {"1e308\n0\n0\n-1e308\n0\n0\n", "beyond the range of numbers"},
    };
    TempDir dir;
    test::WriteAll(dir.path("sel.bis"), test::RandomSelectionBytes(9, 7, 0.3, 1));
    GdalImageSupport images(nullptr, GdalImageSupport::FixedChoice(std::nullopt, false), nullptr);
    for (const Case& c : cases) {
        test::WriteAll(dir.path("sel.wld"), c.worldFile);
        // A new host for each case, so its messages are only those of this open.
        test::FakeHost host(images);
        Session session;
        CommandState state;
        CommandRunner runner(session, state, host);
        ASSERT_TRUE(runner.open(dir.path("sel.bis"))) << c.says;
        // Only the transform is lost; the width of 9 below shows that the pixels opened all the
        // same.
        EXPECT_FALSE(session.georef.geoTransform) << c.says;
        EXPECT_EQ(session.pixels.width(), 9);
        EXPECT_NE(host.all().find("the georeference of " + Quoted(dir.path("sel.bis")) + " is not usable"),
                  std::string::npos)
            << host.all();
        EXPECT_NE(host.all().find(c.says), std::string::npos) << host.all();
        try {
            // The same file, named directly instead of found beside the image, is an error and not
            // a note.
            ReadWorldFile(dir.path("sel.wld"));
            ADD_FAILURE() << c.says;
        } catch (const MezorinError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.path("sel.wld")), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // A transform good for one pixel but not for this raster's corners, given
    // with --world: the raster opens without it, saying so.
    test::FakeHost host(images);
    Session session;
    CommandState state;
    CommandRunner runner(session, state, host);
    // 1e308 for one pixel is finite, but nine of them make 9e308, beyond the largest double of
    // about 1.8e308. The fault shows only with the raster's width.
    runner.options.geoTransform = std::array<double, 6>{0, 1e308, 0, 0, 0, -1};
    // Removes the last case's world file, so the given transform is the one being judged.
    std::filesystem::remove(dir.path("sel.wld"));
    ASSERT_TRUE(runner.open(dir.path("sel.bis")));
    EXPECT_FALSE(session.georef.geoTransform);
    EXPECT_NE(host.all().find("the world file given for"), std::string::npos) << host.all();
}

// Writes an empty file to every FIFO that a reader waits on while a piece of
// work runs, and counts them: an open that would hang forever on a FIFO named
// like a side file finishes, and the test sees that it waited.
class FifoWatch {
public:
    explicit FifoWatch(std::vector<std::string> fifos) : fifos_(std::move(fifos)) {
        // The FIFOs exist before the thread starts and before the constructor returns, so an open
        // made afterwards finds them.
        for (const std::string& f : fifos_) ::mkfifo(f.c_str(), 0600);
        thread_ = std::thread([this] {
            while (!done_) {
                for (const std::string& f : fifos_) {
                    // Opening a FIFO for writing without blocking fails as long as nobody has it
                    // open for reading. Success therefore means that something is waiting on it.
                    const int fd = ::open(f.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) {
                        // Recorded before the close, which gives the waiting reader its end of
                        // file. A name can appear more than once.
                        waited_.push_back(f);
                        ::close(fd);
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~FifoWatch() { stop(); }
    // The FIFOs something waited on.
    std::vector<std::string> stop() {
        // The thread sees the flag after its current round, so stopping can take about one pause
        // of 5 ms.
        done_ = true;
        // Joining first makes it correct to read waited_ without a lock. The joinable test lets
        // the destructor call stop() again after a test has done so.
        if (thread_.joinable()) thread_.join();
        return waited_;
    }

private:
    std::vector<std::string> fifos_;
    std::atomic<bool> done_{false};
    std::vector<std::string> waited_;
    std::thread thread_;
};

// A .prj linked to /dev/zero took 2.1 GB, a FIFO named like a side file hung
// the open; side files are now read only when they are regular files of at
// most 1 MiB, and the others are named in a note.
TEST(GdalOpen, SideFilesAreReadOnlyWhenRegularAndSmall) {
    TempDir dir;
    ImageSpec spec = RandomSpec("PNG", 1, GDT_Byte, 255, 3);
    ASSERT_TRUE(test::WriteImage(dir.path("a.png"), spec));
    test::WriteAll(dir.path("sel.bis"), test::RandomSelectionBytes(9, 7, 0.3, 1));
    std::filesystem::create_symlink("/dev/zero", dir.path("a.prj"));
    // One byte over 1 MiB, 1048577 in all, so the limit itself is tested.
    test::WriteAll(dir.path("big.prj"), std::string((1 << 20) + 1, ' '));
    // The target is relative to the link's own folder. A link is itself tiny, so the size that
    // counts must be that of the file behind it.
    std::filesystem::create_symlink("big.prj", dir.path("sel.prj"));
    // Names that a reader may look for beside a.png and sel.bis, and one given by hand. The watch
    // starts before the opens, so an open that waits is released and recorded instead of hanging
    // the test.
    FifoWatch watch({dir.path("a.pgw"), dir.path("a.wld"), dir.path("a.png.aux.xml"), dir.path("a.aux.xml"),
                     dir.path("a.pngw"), dir.path("sel.wld"), dir.path("sel.bisw"), dir.path("sel.bsw"),
                     dir.path("given.tfw")});
    struct : MessageSink {
        void showMessage(const std::string& text) override { messages += text + "\n"; }
        std::string all() const { return messages; }
        std::string messages;
    } notes;
    GdalImageSupport images(nullptr, GdalImageSupport::FixedChoice(std::nullopt, false), &notes);
    Progress progress;
    for (const char* file : {"a.png", "sel.bis"}) {
        Session s;
        ASSERT_TRUE(mz::OpenRaster(dir.path(file), s, images, progress)) << file;
        // Of all the side files none was acceptable, so no position may come from them, and yet
        // both images open.
        EXPECT_TRUE(s.georef.empty()) << file;
    }
    // A world file named by the user is held to the same rule, but it ends in an error instead of
    // a note.
    EXPECT_THROW(ReadWorldFile(dir.path("given.tfw")), MezorinError);
    // Empty means that no FIFO was even opened for reading; finishing the opens would not prove
    // that, as the watch would have released them.
    EXPECT_THAT(watch.stop(), testing::IsEmpty());
    for (const char* ignored : {"a.prj", "sel.prj", "a.pgw"})
        EXPECT_NE(notes.all().find(Quoted(dir.path(ignored)) + " is not a regular file of at most 1 MiB"),
                  std::string::npos)
            << ignored << "\n"
            << notes.all();
}

// A VRT read any file as pixels (a raw band on a text file) and reached the
// network (/vsicurl/); now its sources must be images in its own folder.
TEST(GdalOpen, VrtSourcesAreImagesInTheVrtsOwnFolderOnly) {
    TempDir dir, elsewhere;
    ImageSpec spec = RandomSpec("GTiff", 1, GDT_Byte, 255, 5);
    ASSERT_TRUE(test::WriteImage(dir.path("beside.tif"), spec));
    ASSERT_TRUE(test::WriteImage(elsewhere.path("far.tif"), spec));
    // As many bytes as a 37 x 23 image has pixels, so a raw band could take the whole text as
    // samples.
    test::WriteAll(elsewhere.path("secret.txt"), std::string(37 * 23, 'x'));
    test::WriteAll(dir.path("notes.txt"), "1 2 3\n4 5 6\n");
    // The link lies in the VRT's folder but leads out of it, so comparing names alone would accept
    // it.
    std::filesystem::create_symlink(elsewhere.path("far.tif"), dir.path("link.tif"));
    ::mkfifo(dir.path("fifo.tif").c_str(), 0600);
    // A listening socket: a VRT source on it must never be connected to.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Loopback only. The port stays 0 from the initialiser, which lets the system pick a free one;
    // getsockname below finds out which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "/vsicurl/http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/a.tif";

    auto vrt = [](const std::string& source, bool relative, const char* band = "") {
        // An empty `kind` marks the raw form, which names its source directly in the band with
        // offsets. The other form wraps it in a SimpleSource with a band number.
        const std::string kind = std::string(band) == "VRTRawRasterBand" ? "" : "<SimpleSource>";
        const std::string end = kind.empty() ? "" : "</SimpleSource>";
        return "<VRTDataset rasterXSize=\"37\" rasterYSize=\"23\"><VRTRasterBand dataType=\"Byte\" band=\"1\"" +
               (kind.empty() ? std::string(" subClass=\"") + band + "\">" : std::string(">")) + kind +
               "<SourceFilename relativeToVRT=\"" + (relative ? "1" : "0") + "\">" + source + "</SourceFilename>" +
               (kind.empty() ? "<ImageOffset>0</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>37</LineOffset>"
                             : "<SourceBand>1</SourceBand>") +
               end + "</VRTRasterBand></VRTDataset>";
    };
    struct Case {
        std::string xml;
        const char* says;
    };
    // An empty `says` requires only that the message names in.vrt. The sources cover the network,
    // another folder by absolute and relative path, a link, a FIFO, a text file, and files whose
    // content or neighbours are the problem.
    const Case cases[] = {
        {vrt(elsewhere.path("secret.txt"), false, "VRTRawRasterBand"), "raw band"},
        {vrt("notes.txt", true, "VRTRawRasterBand"), "raw band"},
        {vrt(url, false), "is not a file in the VRT's own folder"},
        {vrt(elsewhere.path("far.tif"), false), "is not a file in the VRT's own folder"},
        {vrt("../" + elsewhere.root().filename().string() + "/far.tif", true), "is not a file in the VRT's own folder"},
        {vrt("link.tif", true), "is not a file in the VRT's own folder"},
        {vrt("fifo.tif", true), "is not a file in the VRT's own folder"},
        {vrt("notes.txt", true), "is no image of a type this program reads"},
        // A VRT behind another type's signature goes to that type's reader only.
        {"\x89PNG\r\n\x1a\n" + vrt(url, false), ""},
        {"\x89PNG\r\n\x1a\n" + vrt(elsewhere.path("secret.txt"), false, "VRTRawRasterBand"), ""},
        // A source that GDAL's VRT reader would take is checked as a VRT.
        {vrt("inner.png", true), "is not a file in the VRT's own folder"},
        // What GDAL would open beside a source must be a regular file.
        {vrt("fed.tif", true), "beside its VRT source 'fed.tif' is not a regular file"},
    };
    // A PNG signature with a VRT behind it: the name and the first bytes say PNG, while the text
    // inside points to the network.
    test::WriteAll(dir.path("inner.png"), "\x89PNG\r\n\x1a\n" + vrt(url, false));
    // The image itself is good; the FIFO made next, named like its side file, is the reason for
    // refusal.
    ASSERT_TRUE(test::WriteImage(dir.path("fed.tif"), spec));
    ::mkfifo(dir.path("fed.tif.aux.xml").c_str(), 0600);
    GdalImageSupport images(nullptr, GdalImageSupport::FixedChoice(std::nullopt, false), nullptr);
    Progress progress;
    for (const Case& c : cases) {
        test::WriteAll(dir.path("in.vrt"), c.xml);
        Session s;
        try {
            mz::OpenRaster(dir.path("in.vrt"), s, images, progress);
            ADD_FAILURE() << c.xml;
        } catch (const MezorinError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.path("in.vrt")), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        // The refusal has to come before any pixels reach the session.
        EXPECT_TRUE(s.pixels.empty());
    }
    // A connection made during the cases would be waiting here and give a descriptor of 0 or more;
    // a negative result means that there was none.
    const int peer = ::accept(listener, nullptr, nullptr);
    EXPECT_LT(peer, 0) << "the VRT's reader connected to the network";
    ::close(listener);
    // An image beside the VRT, by a relative or an absolute name, is read.
    Session direct;
    // Opened without a VRT as the reference for the two accepted forms below.
    ASSERT_TRUE(mz::OpenRaster(dir.path("beside.tif"), direct, images, progress));
    for (const auto& [source, relative] :
         {std::pair{std::string("beside.tif"), true}, std::pair{dir.path("beside.tif"), false}}) {
        test::WriteAll(dir.path("in.vrt"), vrt(source, relative));
        Session s;
        ASSERT_TRUE(mz::OpenRaster(dir.path("in.vrt"), s, images, progress)) << source;
        EXPECT_TRUE(SameGrid(s.pixels, direct.pixels));
    }
}

// Standard input or a pipe was copied without limit (open - < /dev/zero
// filled the temporary folder) and a killed run left its copy. The copy now
// never has a name in the folder, and takes only what the reader uses.
TEST(GdalOpen, ACopyOfAPipeHasNoNameAndTakesOnlyWhatTheReaderUses) {
    // A folder of its own as TMPDIR, so whatever appears in it comes from this test.
    TempDir tmp;
    const char* saved = std::getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the string getenv returned. `saved` itself is
    // later only compared with null, to tell unset from empty.
    const std::string before = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", tmp.root().c_str(), 1);
    Progress progress;

    // A selection header and then bytes without end: the header's block is
    // read and the rest left in the pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Keeps the real standard input, which is put back after the open.
    const int stdinSaved = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    std::atomic<bool> midway{false};
    std::thread feeder([fd = fds[1], &midway] {
        std::string head;
        // The height goes first and the width second, as the checks for 9 x 7 below show.
        test::AppendInt32(head, 7);
        test::AppendInt32(head, 9);
        ::signal(SIGPIPE, SIG_IGN);
        if (::write(fd, head.data(), head.size()) != static_cast<ssize_t>(head.size())) return;
        const std::string ones(4096, '\xff');
        // Set only after the header is in the pipe, so the open does not start before there is
        // something to read.
        midway = true;
        // Ends only when a write fails. That happens once the last reader of the pipe is closed;
        // with SIGPIPE ignored, write then returns -1 instead of ending the process.
        while (::write(fd, ones.data(), ones.size()) > 0) {
        }
        ::close(fd);
    });
    while (!midway) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Session s;
    ASSERT_TRUE(OpenRaster("-", {}, s, progress));
    ::dup2(stdinSaved, STDIN_FILENO);  // the feeder's pipe loses its reader: it stops
    ::close(stdinSaved);
    // Has to follow the restoring of standard input: before that the pipe still has a reader and
    // the feeder would stay blocked on a full pipe.
    feeder.join();
    EXPECT_EQ(s.pixels.width(), 9);
    EXPECT_EQ(s.pixels.height(), 7);
    for (std::int32_t x = 0; x < 9; ++x)
        for (std::int32_t y = 0; y < 7; ++y) EXPECT_EQ(s.pixels.at(x, y), kBackground);

    // /dev/zero is an empty selection file of 0 x 0 pixels: 9 bytes of it are read.
    Session z;
    ASSERT_TRUE(OpenRaster("/dev/zero", {}, z, progress));
    EXPECT_TRUE(z.pixels.empty());

    // While a copy is being made, the temporary folder shows nothing of it:
    // a run killed then leaves nothing behind.
    const std::string fifo = tmp.path("slow");
    // This FIFO lies in the watched folder itself, so "slow" is the one name expected there.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> looked{false};
    std::vector<std::string> seen;
    std::thread writer([&] {
        // Blocks until the open below takes the other end, so the writer needs a thread of its
        // own.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        const std::string bis = test::RandomSelectionBytes(64, 64, 0.3, 9);
        // Only part of the file: the reader has begun its copy but must wait for the rest while
        // the folder is listed.
        ASSERT_EQ(::write(fd, bis.data(), 100), 100);
        // Gives the reader time to take the first part and have its copy under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& entry : std::filesystem::directory_iterator(tmp.root()))
            seen.push_back(entry.path().filename().string());
        looked = true;
        ASSERT_EQ(::write(fd, bis.data() + 100, bis.size() - 100), static_cast<ssize_t>(bis.size() - 100));
        ::close(fd);
    });
    Session f;
    ASSERT_TRUE(OpenRaster(fifo, {}, f, progress));
    // `seen` and `looked` are filled by the writer's thread, so they are examined only after the
    // join.
    writer.join();
    EXPECT_TRUE(looked);
    EXPECT_THAT(seen, testing::ElementsAre("slow"));
    std::filesystem::remove(fifo);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.root()));
    // A variable that was unset is removed again, not left as an empty string, which other code
    // could treat differently.
    if (saved != nullptr)
        ::setenv("TMPDIR", before.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(GdalOpen, PipesAndStandardInputAreReadOnce) {
    TempDir dir;
    ImageSpec spec = RandomSpec("PNG", 3, GDT_Byte, 255, 31);
    ASSERT_TRUE(test::WriteImage(dir.path("a.png"), spec));
    const std::string png = test::ReadAll(dir.path("a.png"));
    const std::string bis = test::RandomSelectionBytes(33, 17, 0.3, 5);
    Session fromFile;
    Progress progress;
    ASSERT_TRUE(OpenRaster(dir.path("a.png"), {}, fromFile, progress));
    Session fromSelection;
    // The reference for the selection bytes, read from memory without a file or pipe.
    ReadSelectionBytes(reinterpret_cast<const std::uint8_t*>(bis.data()), bis.size(), "x", fromSelection, progress);

    // Runs once with an image and once with a selection file, since both kinds must be recognised
    // from a source that cannot be read twice.
    for (const auto& [bytes, expected] : {std::pair{png, &fromFile}, std::pair{bis, &fromSelection}}) {
        // A FIFO, as a process substitution gives.
        const std::string fifo = dir.path("fifo");
        // The second round would otherwise find the first round's FIFO and mkfifo would fail. On
        // the first round there is nothing to remove, which is no error.
        std::filesystem::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO for writing waits for a reader, so this must run beside the open. The
        // thread has its own copy of the bytes.
        std::thread writer([&, data = bytes] { test::WriteAll(fifo, data); });
        Session s;
        ASSERT_TRUE(OpenRaster(fifo, {}, s, progress));
        writer.join();
        EXPECT_TRUE(SameGrid(s.pixels, expected->pixels));

        // Standard input, through a pipe.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const int saved = ::dup(STDIN_FILENO);
        ::dup2(fds[0], STDIN_FILENO);
        ::close(fds[0]);
        std::thread feeder([fd = fds[1], data = bytes] {
            for (std::size_t done = 0; done < data.size();) {
                // A write to a pipe may take only part of the data, so the loop goes on from
                // `done` until all of it is sent or a write fails.
                const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::close(fd);
        });
        Session t;
        ASSERT_TRUE(OpenRaster("-", {}, t, progress));
        // The feeder closes its end when done, which is the end of file the open reads up to.
        feeder.join();
        ::dup2(saved, STDIN_FILENO);
        ::close(saved);
        EXPECT_TRUE(SameGrid(t.pixels, expected->pixels));
    }
    // No copy is left behind in the temporary folder... and an empty input
    // is refused naming standard input.
    int fds[2];
    // With the writing end closed at once, the first read finds the end of file: an input of zero
    // bytes.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    const int saved = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    Session u;
    try {
        OpenRaster("-", {}, u, progress);
        ADD_FAILURE() << "empty input opened";
    } catch (const MezorinError& e) {
        EXPECT_NE(std::string(e.what()).find("standard input"), std::string::npos) << e.what();
        // The user knows the input as standard input, so the working name of a temporary copy must
        // not appear in the message.
        EXPECT_EQ(std::string(e.what()).find("mezorin-input"), std::string::npos) << e.what();
    }
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
}

}  // namespace
}  // namespace mz
