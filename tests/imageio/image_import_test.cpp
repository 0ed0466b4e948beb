// Opening images as rasters: luminance, Otsu's threshold, every supported
// file type against the selection file of the same raster, errors, PNG output.
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "imageio/image_import.h"
#include "imageio/image_support.h"
#include "imageio/raster_png.h"
#include "io/raster_file_kind.h"
#include "io/selection_file.h"
#include "session/commands.h"
#include "support/test_files.h"

namespace mz {
namespace {

using test::TempDir;

// "open" as the command-line program runs it: images at Otsu's threshold.
void OpenFile(const std::string& path, Session& session, Progress& progress) {
    QtImageSupport images;
    OpenRaster(path, session, images, progress);
}

// Straightforward Otsu: the textbook class weights and means in double, the
// first threshold with the largest between-class variance, then the middle of
// the empty gap it sits in.
int ReferenceOtsu(const LuminanceHistogram& h) {
    double total = 0;
    for (auto c : h) total += static_cast<double>(c);
    // Below any variance, so the first split with two filled sides is taken even if it scores 0.
    double best = -1;
    int bestT = 0;
    // A threshold t puts levels below t on one side and t and above on the other; t = 0 would
    // leave the first side empty, which frees 0 to mean that no split was found.
    for (int t = 1; t < 256; ++t) {
        double n0 = 0, n1 = 0, s0 = 0, s1 = 0;
        for (int l = 0; l < 256; ++l) {
            const double c = static_cast<double>(h[static_cast<std::size_t>(l)]);
            if (l < t)
                n0 += c, s0 += c * l;
            else
                n1 += c, s1 += c * l;
        }
        // An empty side has no mean and would divide by zero. With one filled level or none, each
        // t ends here and the result is 128.
        if (n0 == 0 || n1 == 0) continue;
        const double w0 = n0 / total, w1 = n1 / total, m0 = s0 / n0, m1 = s1 / n1;
        const double variance = w0 * w1 * (m0 - m1) * (m0 - m1);
        // The small margin keeps the first of several equal splits when rounding makes a later one
        // look slightly larger.
        if (variance > best * (1 + 1e-12)) best = variance, bestT = t;
    }
    if (bestT == 0) return 128;
    // Both sides of the chosen split hold pixels, so both walks stop inside the histogram. With
    // levels 20 and 200 the best t is 21, a stays at 20, b climbs to 200, and (20 + 200 + 1) / 2 =
    // 110.
    int a = bestT - 1, b = bestT;
    while (h[static_cast<std::size_t>(a)] == 0) --a;
    while (h[static_cast<std::size_t>(b)] == 0) ++b;
    return (a + b + 1) / 2;
}

LuminanceHistogram Histogram(std::initializer_list<std::pair<int, std::uint64_t>> levels) {
    // The braces zero the levels that are not listed; a level listed twice keeps its last count.
    LuminanceHistogram h{};
    for (const auto& [level, count] : levels) h[static_cast<std::size_t>(level)] = count;
    return h;
}

TEST(Luminance, WeightsRoundingAndAlpha) {
    // A grey must map to exactly its own level, or thresholds chosen on grey images would shift by
    // the rounding.
    for (int g = 0; g < 256; ++g) ASSERT_EQ(Luminance(g, g, g), g);
    struct Case {
        QRgb argb;
        int luminance;
    };
    // The pure colours follow the same formula: green gives (587 * 255 + 500) / 1000 = 150, and
    // blue (114 * 255 + 500) / 1000 = 29.
    const std::vector<Case> cases = {
        {qRgb(255, 0, 0), 76},       {qRgb(0, 255, 0), 150},
        {qRgb(0, 0, 255), 29},       {qRgb(10, 200, 30), 124},  // (2990 + 117400 + 3420 + 500) / 1000 = 124.31
        {qRgba(0, 0, 0, 0), 255},                               // transparent: the white paper
        {qRgba(0, 0, 0, 128), 127},                             // (255 * 127 + 127) / 255 = 127
        {qRgba(255, 0, 0, 255), 76},
    };
    for (const Case& c : cases) EXPECT_EQ(LuminanceOf(c.argb), c.luminance) << std::hex << c.argb;
}

TEST(Otsu, ConstructedHistograms) {
    struct Case {
        LuminanceHistogram histogram;
        int threshold;
        const char* what;
    };
    // The expected values are middles of gaps, rounded up: three spikes split between 100 and 255
    // give (100 + 255 + 1) / 2 = 178. In the last case the total of 7000000000 no longer fits 32
    // bits.
    const std::vector<Case> cases = {
        {Histogram({}), 128, "no pixels"},
        {Histogram({{200, 50}}), 128, "one level (blank page)"},
        {Histogram({{0, 7}}), 128, "one level (black)"},
        {Histogram({{20, 100}, {200, 300}}), 110, "two levels: middle of the gap"},
        {Histogram({{0, 1}, {255, 1}}), 128, "black and white"},
        {Histogram({{0, 5}, {1, 5}}), 1, "adjacent levels"},
        // {0} | {100, 255} scores 6.30e8, {0, 100} | {255} 8.41e8.
        {Histogram({{0, 100}, {100, 100}, {255, 100}}), 178, "three spikes"},
        {Histogram({{0, 4000000000ULL}, {255, 3000000000ULL}}), 128, "counts beyond 32 bits"},
    };
    for (const Case& c : cases) EXPECT_EQ(OtsuThreshold(c.histogram), c.threshold) << c.what;
}

TEST(Otsu, MatchesTextbookFormulationOnRandomHistograms) {
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        LuminanceHistogram h{};
        // Each third round leaves about 90 % of the levels empty, which makes wide gaps and tests
        // the choice of their middle; the others are mostly filled.
        std::bernoulli_distribution empty(round % 3 == 0 ? 0.9 : 0.3);
        std::uniform_int_distribution<std::uint64_t> count(1, round % 2 == 0 ? 50 : 1000000);
        for (auto& c : h) c = empty(rng) ? 0 : count(rng);
        ASSERT_EQ(OtsuThreshold(h), ReferenceOtsu(h)) << "round " << round;
    }
}

// A raster given as rows of '#' (stroke) and '.' (background).
std::vector<std::string> RandomRows(int width, int height, int block, std::uint32_t seed) {
    // The generator is local, so equal arguments give equal rows whatever ran before.
    std::mt19937 rng(seed);
    std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
    for (int by = 0; by < height; by += block)
        for (int bx = 0; bx < width; bx += block) {
            // One draw decides a whole block, about one in three being stroke; the limits below
            // cut blocks off at the right and bottom edges.
            const char c = rng() % 3 == 0 ? '#' : '.';
            for (int y = by; y < std::min(height, by + block); ++y)
                for (int x = bx; x < std::min(width, bx + block); ++x)
                    rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
        }
    return rows;
}

// The raster drawn into an image of `format`: strokes in `ink`, paper `paper`.
QImage Draw(const std::vector<std::string>& rows, QImage::Format format, QRgb ink, QRgb paper) {
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows[0].size());
    // Drawn in ARGB32 first because setPixel takes a colour there, but a palette index in the
    // one-bit and indexed formats.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? ink : paper);
    // Threshold dithering decides each pixel by itself; Qt's default for one-bit images spreads
    // the error to neighbouring pixels.
    if (format == QImage::Format_Mono) return image.convertToFormat(format, Qt::ThresholdDither);
    return image.convertToFormat(format);
}

// Compares the pixels in full, but lines and connections only by their counts. A failed ASSERT
// leaves just this helper, so the calling test goes on.
void ExpectSameSession(const Session& a, const Session& b) {
    ASSERT_EQ(a.pixels.width(), b.pixels.width());
    ASSERT_EQ(a.pixels.height(), b.pixels.height());
    EXPECT_TRUE(a.pixels.samePixels(b.pixels));
    EXPECT_EQ(a.theMap.width, b.theMap.width);
    EXPECT_EQ(a.theMap.height, b.theMap.height);
    EXPECT_EQ(a.theMap.lineCount, b.theMap.lineCount);
    EXPECT_EQ(a.theMap.lines.size(), b.theMap.lines.size());
    EXPECT_EQ(a.connections.connectionCount, b.connections.connectionCount);
    EXPECT_EQ(a.thinningCount, b.thinningCount);
}

// Work of an earlier file that an open must drop (lines, connections) or keep
// (the thinning cycle).
void FillWithEarlierWork(Session& s) {
    // Gives lineCount 1, which the failure test checks by number.
    s.theMap.addLine().addPoint(1, 1);
    s.connections.records.resize(2);
    s.connections.connectionCount = 2;
    s.thinningCount = 3;
}

TEST(ImageOpen, EveryFileTypeGivesTheSelectionFilesSession) {
    struct Case {
        const char* file;
        const char* qtFormat;
        QImage::Format pixels;
        QRgb ink, paper;
        int block;  // JPEG keeps flat 8 x 8 blocks exact
    };
    const std::vector<Case> cases = {
        {"grey.png", "PNG", QImage::Format_Grayscale8, qRgb(40, 40, 40), qRgb(230, 230, 230), 1},
        {"bilevel.png", "PNG", QImage::Format_Mono, qRgb(0, 0, 0), qRgb(255, 255, 255), 1},
        {"colour.png", "PNG", QImage::Format_RGB32, qRgb(20, 30, 200), qRgb(250, 240, 200), 1},
        {"transparent.png", "PNG", QImage::Format_ARGB32, qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 0), 1},
        {"grey16.png", "PNG", QImage::Format_Grayscale16, qRgb(10, 10, 10), qRgb(200, 200, 200), 1},
        {"grey.tif", "TIFF", QImage::Format_Grayscale8, qRgb(0, 0, 0), qRgb(255, 255, 255), 1},
        {"bilevel.tiff", "TIFF", QImage::Format_Mono, qRgb(0, 0, 0), qRgb(255, 255, 255), 1},
        {"colour.bmp", "BMP", QImage::Format_RGB32, qRgb(90, 0, 0), qRgb(255, 255, 255), 1},
        {"indexed.bmp", "BMP", QImage::Format_Indexed8, qRgb(0, 0, 90), qRgb(255, 255, 0), 1},
        {"bilevel.pbm", "PBM", QImage::Format_Mono, qRgb(0, 0, 0), qRgb(255, 255, 255), 1},
        {"grey.pgm", "PGM", QImage::Format_Grayscale8, qRgb(60, 60, 60), qRgb(190, 190, 190), 1},
        {"colour.ppm", "PPM", QImage::Format_RGB32, qRgb(0, 100, 0), qRgb(255, 255, 255), 1},
        {"grey.jpg", "JPEG", QImage::Format_Grayscale8, qRgb(0, 0, 0), qRgb(255, 255, 255), 8},
        {"no-extension", "PNG", QImage::Format_Grayscale8, qRgb(0, 0, 0), qRgb(255, 255, 255), 1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Odd sizes put rows across byte boundaries of one-bit formats.
        const std::vector<std::string> rows = c.block == 8 ? RandomRows(48, 40, 8, 5) : RandomRows(37, 23, 1, 9);
        const std::string path = dir.path(c.file);
        QImage::Format format = c.pixels;
        // Quality 100 keeps the JPEG loss smallest. The save fails, and ends the test, where Qt
        // has no writer for the type.
        ASSERT_TRUE(Draw(rows, format, c.ink, c.paper).save(QString::fromStdString(path), c.qtFormat, 100));
        ASSERT_NE(RasterFileKindOf(path), RasterFileKind::Selection);

        Session fromImage, fromSelection;
        // Both sessions start with the same earlier work, so the comparison shows whether opening
        // an image drops and keeps the same things as reading a selection.
        FillWithEarlierWork(fromImage);
        FillWithEarlierWork(fromSelection);
        Progress progress;
        OpenFile(path, fromImage, progress);
        // The maximum is the number of rows: 23, or 23 + 17 = 40 for the JPEG raster.
        EXPECT_EQ(progress.max(), 23 + (c.block == 8 ? 17 : 0));
        EXPECT_EQ(progress.position(), progress.max());
        const std::string bytes = test::SelectionBytes(rows);
        Progress ignored;
        ReadSelectionBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "x", fromSelection,
                           ignored);
        ExpectSameSession(fromImage, fromSelection);
    }
}

TEST(ImageOpen, GivenThresholdSplitsTheGreyLevels) {
    TempDir dir;
    // Column x holds grey level x, so a single row covers all 256 levels.
    QImage ramp(256, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x) ramp.scanLine(y)[x] = static_cast<uchar>(x);
    ASSERT_TRUE(ramp.save(QString::fromStdString(dir.path("ramp.png"))));
    // The comparison is strict: 0 makes no strokes at all, and 255 leaves only level 255 as
    // background.
    for (int threshold : {0, 1, 100, 254, 255}) {
        Session s;
        Progress progress;
        ReadImageFile(dir.path("ramp.png"), threshold, s, progress);
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(s.pixels[x][1], x < threshold ? kStroke : kBackground) << threshold << " " << x;
    }
    // Colours go through the luminance: red 76, green 150, blue 29.
    QImage colours(3, 1, QImage::Format_RGB32);
    colours.setPixel(0, 0, qRgb(255, 0, 0));
    colours.setPixel(1, 0, qRgb(0, 255, 0));
    colours.setPixel(2, 0, qRgb(0, 0, 255));
    ASSERT_TRUE(colours.save(QString::fromStdString(dir.path("rgb.ppm"))));
    struct Case {
        int threshold;
        std::array<std::uint8_t, 3> pixels;
    };
    // Here 1 is background and 0 is stroke, in the order red, green, blue. At 29 blue is not below
    // the threshold and stays paper; at 30 it turns to stroke, at 77 red follows, and at 151
    // green.
    for (const Case& c : std::vector<Case>{{29, {1, 1, 1}}, {30, {1, 1, 0}}, {77, {0, 1, 0}}, {151, {0, 0, 0}}}) {
        Session s;
        Progress progress;
        ReadImageFile(dir.path("rgb.ppm"), c.threshold, s, progress);
        EXPECT_EQ((std::array<std::uint8_t, 3>{s.pixels[0][0], s.pixels[1][0], s.pixels[2][0]}), c.pixels)
            << c.threshold;
    }
}

// The checksum that PNG chunks carry, computed bit by bit: it starts with all bits set and is
// inverted at the end.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    // Bytes are taken as unsigned because a negative char such as 0xb5 would spread its sign into
    // the upper bits of crc.
    for (unsigned char c : bytes) {
        crc ^= c;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only for a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(ImageOpen, FailuresNameTheFileAndLeaveTheSessionAlone) {
    TempDir dir;
    const std::vector<std::string> rows = RandomRows(30, 20, 1, 3);
    const std::string png = dir.path("good.png");
    ASSERT_TRUE(
        Draw(rows, QImage::Format_Grayscale8, qRgb(0, 0, 0), qRgb(255, 255, 255)).save(QString::fromStdString(png)));
    const std::string pngBytes = test::ReadAll(png);
    test::WriteAll(dir.path("truncated.png"), pngBytes.substr(0, pngBytes.size() / 2));
    test::WriteAll(dir.path("png-named.bis"), pngBytes);
    // 50000 * 50000 = 2500000000 pixels are stated but only 64 bytes follow, so the expected
    // message has to come from the header's size.
    test::WriteAll(dir.path("huge.pgm"), "P5\n50000 50000\n255\n" + std::string(64, '\0'));
    std::string bmp = "BM";
    test::AppendInt32(bmp, 70);
    test::AppendInt32(bmp, 0);
    // Pixel data would start at 54, after 14 bytes of file header and the 40 bytes of the header
    // that follows.
    test::AppendInt32(bmp, 54);
    test::AppendInt32(bmp, 40);     // BITMAPINFOHEADER
    test::AppendInt32(bmp, 46341);  // 46341^2 = 2147488281 pixels, just beyond the limit
    test::AppendInt32(bmp, 46341);
    // The explicit length is needed, since a plain literal would end at the first zero byte.
    bmp += std::string("\x01\x00\x18\x00", 4);  // one plane, 24 bits
    // Fills the second header up to its 40 bytes; the file ends where the pixels would begin.
    bmp += std::string(24, '\0');
    test::WriteAll(dir.path("huge.bmp"), bmp);
    std::filesystem::create_directory(dir.path("folder.png"));
    // A PNG whose header (with a correct checksum) states 46341 x 46341.
    const std::string ihdr = std::string("IHDR\0\0\xb5\x05\0\0\xb5\x05\x08\0\0\0\0", 17);
    // The length 0x0d counts the 13 data bytes only, while the checksum covers the type and the
    // data, which are the 17 bytes of ihdr. 0xb505 is 46341.
    std::string hugePng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12) + ihdr;
    const std::uint32_t crc = Crc32(ihdr);
    // PNG stores numbers with the highest byte first.
    for (int shift = 24; shift >= 0; shift -= 8) hugePng += static_cast<char>((crc >> shift) & 0xFF);
    test::WriteAll(dir.path("huge.png"), hugePng + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));

    struct Case {
        std::string file;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"missing.png", "No such file"},
        {"truncated.png", "truncated.png"},
        {"png-named.bis", "selection file"},  // a .bis name always goes to the selection reader
        {"huge.pgm", "50000 x 50000 pixels, beyond the limit of 2147483647"},
        {"huge.bmp", "46341 x 46341 pixels, beyond the limit"},
        {"huge.png", "46341 x 46341 pixels, beyond the limit"},
        {"folder.png", "folder"},
    };
    for (const Case& c : cases) {
        // The second session is never opened into; it records what the first must still look like
        // after the failure.
        Session s, before;
        FillWithEarlierWork(s);
        FillWithEarlierWork(before);
        Progress progress;
        try {
            OpenFile(dir.path(c.file), s, progress);
            // Reached only if the open returns; an exception of another type also fails the test,
            // as it is not caught here.
            ADD_FAILURE() << c.file << " opened";
        } catch (const MezorinError& e) {
            const std::string what = e.what();
            // The message must hold the full path as well as the reason.
            EXPECT_NE(what.find(dir.path(c.file)), std::string::npos) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
        ExpectSameSession(s, before);
        EXPECT_EQ(s.theMap.lineCount, 1);
    }
    // Asking the image reader for a file that is no image says so.
    test::WriteAll(dir.path("plain.txt"), "hello");
    // Calls the decoder directly, without the choice of reader that OpenRaster makes.
    EXPECT_THROW(DecodeImageFile(dir.path("plain.txt")), MezorinError);
}

TEST(RasterPng, OneBitPictureOpensAsTheSameRaster) {
    TempDir dir;
    // A width of 45 is no multiple of 8, so each row of the one-bit picture ends in a partly used
    // byte.
    const std::string bytes = test::RandomSelectionBytes(45, 31, 0.4, 21);
    Session original;
    Progress progress;
    ReadSelectionBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "x", original, progress);
    const QImage picture = RasterImage(original.pixels);
    EXPECT_EQ(picture.format(), QImage::Format_Mono);
    WritePngFile(dir.path("raster.png"), picture);
    Session reopened;
    // Goes through Otsu's threshold again, so the picture must draw strokes darker than paper, or
    // the raster would come back inverted.
    OpenFile(dir.path("raster.png"), reopened, progress);
    ExpectSameSession(reopened, original);

    // An empty grid has no pixels to encode, and this must be an error instead of an empty result.
    EXPECT_THROW(EncodePng(RasterImage(PixelGrid())), MezorinError);
}

}  // namespace
}  // namespace mz
