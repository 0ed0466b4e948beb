// The colour JPEG rows decoded straight through libjpeg are the samples GDAL
// gives for the same file, for the encodings scans come in; files it does not
// read in one pass are left to GDAL.
#include <gdal.h>
#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "jpegio/jpeg_rows.h"
#include "rasterio/gdal_files.h"
#include "rasterio/gdal_setup.h"
#include "support/test_files.h"

namespace mz {
namespace {

// Checks the row reader against GDAL on JPEG files made on the spot. Encode writes a generated
// picture with libjpeg as an Encoding describes; ThroughGdal or GdalOrientation then gives the
// expected answer, and JpegRows is opened on the same file and compared with it. Files it should
// decline, and EXIF blocks assembled byte by byte, take the same path. The reader only moves
// forward, so each comparison opens a new one.
struct Encoding {
    const char* name;
    int width, height;
    int lumaH, lumaV;  // sampling factors of Y (Cb and Cr at 1 x 1)
    bool rgb = false;  // stored as RGB, not YCbCr
    // Counted in MCUs, libjpeg's coding units; 0 writes no restart markers.
    unsigned restart = 0;
    bool arithmetic = false;
    bool progressive = false;
    bool grey = false;
};

// A picture with smooth areas, sharp lines and noise, as a scan has.
std::vector<std::uint8_t> Picture(int w, int h) {
    // The fixed seed makes the picture the same on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 3];
            // Three of each 23 steps along a row belong to a line, and each row down moves the
            // pattern two pixels left: the line starting at x = 23 in row 0 starts at x = 21 in
            // row 1.
            const bool line = (x + 2 * y) % 23 < 3;
            // The ground stays within a byte, so the cast does not wrap: red runs from 230 - 39 =
            // 191 to 230 + 7 = 237, green from 186 to 242, blue from 200 to 229.
            p[0] = static_cast<std::uint8_t>(line ? 158 : 230 - x % 40 + random() % 8);
            p[1] = static_cast<std::uint8_t>(line ? 92 : 235 - y % 50 + random() % 8);
            p[2] = static_cast<std::uint8_t>(line ? 41 : 200 + (x * y) % 30);
        }
    return rgb;
}

void Encode(const std::string& path, const Encoding& e, const std::vector<std::uint8_t>& rgb) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion returns from this function only, which is why Encode returns void; the
    // calling test goes on.
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler has to be in place before jpeg_create_compress, which already reports its
    // own errors through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(e.width);
    c.image_height = static_cast<JDIMENSION>(e.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Fills in the parameters from in_color_space, so that is set before it and each deviation
    // after it, or the defaults would overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (e.grey) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    if (e.rgb) jpeg_set_colorspace(&c, JCS_RGB);
    // Only the first component, Y, is changed. With Cb and Cr at 1 x 1, 2 x 2 gives 4:2:0 and 2 x
    // 1 gives 4:2:2. For grey and RGB the factors chosen by jpeg_set_colorspace stay.
    if (!e.grey && !e.rgb) {
        c.comp_info[0].h_samp_factor = e.lumaH;
        c.comp_info[0].v_samp_factor = e.lumaV;
    }
    c.restart_interval = e.restart;
    c.arith_code = e.arithmetic ? TRUE : FALSE;
    // The scan script depends on the number of components and the colour space, so it is built
    // after those are settled.
    if (e.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const std::size_t stride = static_cast<std::size_t>(e.width) * 3;
    // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter of its own.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(&rgb[c.next_scanline * stride]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Writes the remaining data and the end marker to f, so it must come before fclose.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// The whole image as GDAL reads it, interleaved RGB.
std::vector<std::uint8_t> ThroughGdal(const std::string& path, int w, int h) {
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    EXPECT_NE(ds, nullptr);
    if (ds == nullptr) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    int bands[] = {1, 2, 3};
    // Spacings of 3 between pixels, 3 * w between rows and 1 between bands put band b of pixel (x,
    // y) at (y * w + x) * 3 + b - 1, the layout Picture uses too.
    EXPECT_EQ(GDALDatasetRasterIO(ds, GF_Read, 0, 0, w, h, out.data(), w, h, GDT_Byte, 3, bands, 3, 3 * w, 1), CE_None);
    GDALClose(ds);
    return out;
}

TEST(JpegRows, SameSamplesAsGdalForTheEncodingsOfScans) {
    ReadyGdal();
    const Encoding cases[] = {
        {"4:2:0", 97, 61, 2, 2},
        {"4:2:2", 64, 33, 2, 1},
        {"4:4:4", 50, 50, 1, 1},
        {"4:2:0 restart markers", 120, 40, 2, 2, false, 3},
        {"arithmetic coding", 33, 17, 2, 2, false, 0, true},
        {"stored as RGB", 45, 23, 1, 1, true},
        {"one row", 200, 1, 2, 2},
    };
    test::TempDir dir;
    for (const Encoding& e : cases) {
        SCOPED_TRACE(e.name);
        const std::string path = dir.path("scan.jpg");
        Encode(path, e, Picture(e.width, e.height));
        const std::vector<std::uint8_t> expected = ThroughGdal(path, e.width, e.height);
        // In strips of odd heights, as the open reads them.
        for (int strip : {1, 7, e.height}) {
            // Rows cannot be read again, so each strip height starts with a new reader.
            auto rows = JpegRows::Open(path, e.width, e.height);
            ASSERT_TRUE(rows);
            std::vector<std::uint8_t> got(expected.size());
            const std::size_t stride = static_cast<std::size_t>(e.width) * 3;
            for (int y = 0; y < e.height; y += strip) {
                ASSERT_EQ(rows->nextRow(), y);
                // The last strip may be shorter: 61 rows in strips of 7 are eight full strips and
                // one of 5.
                const int n = std::min(strip, e.height - y);
                ASSERT_TRUE(rows->read(n, got.data() + static_cast<std::size_t>(y) * stride));
            }
            // Compared as one bool, so that a mismatch does not print thousands of bytes.
            EXPECT_TRUE(got == expected) << "strips of " << strip;
            EXPECT_FALSE(rows->read(1, got.data())) << "read beyond the last row";
        }
    }
}

TEST(JpegRows, LeavesToGdalWhatItDoesNotReadInOnePass) {
    test::TempDir dir;
    const std::string path = dir.path("scan.jpg");
    // The flags follow the field order rgb, restart, arithmetic, progressive, grey; here only
    // progressive is set.
    Encode(path, {"progressive", 40, 30, 2, 2, false, 0, false, true}, Picture(40, 30));
    EXPECT_FALSE(JpegRows::Open(path, 40, 30));
    Encode(path, {"grey", 40, 30, 1, 1, false, 0, false, false, true}, Picture(40, 30));
    EXPECT_FALSE(JpegRows::Open(path, 40, 30));
    Encode(path, {"4:2:0", 40, 30, 2, 2}, Picture(40, 30));
    // The file is the one 40 x 30 encoding the reader could take; the width of 41 alone makes it
    // decline.
    EXPECT_FALSE(JpegRows::Open(path, 41, 30)) << "another size than expected";
    EXPECT_FALSE(JpegRows::Open(dir.path("missing.jpg"), 40, 30));
    test::WriteAll(dir.path("text.jpg"), "no JPEG at all");
    EXPECT_FALSE(JpegRows::Open(dir.path("text.jpg"), 40, 30));

    // Damaged data past the header: the rows before it are read, then the
    // reader says so and stays failed.
    Encode(path, {"4:2:0", 400, 300, 2, 2}, Picture(400, 300));
    const std::string whole = test::ReadAll(path);
    // Half the bytes keep the header whole, so opening succeeds and the failure shows only while
    // rows are read.
    test::WriteAll(path, whole.substr(0, whole.size() / 2));
    auto rows = JpegRows::Open(path, 400, 300);
    ASSERT_TRUE(rows);
    std::vector<std::uint8_t> out(400 * 300 * 3);
    bool failed = false;
    for (int y = 0; y < 300 && !failed; y += 16) failed = !rows->read(16, out.data() + y * 400 * 3);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(rows->read(1, out.data()));
}

// The orientation GDAL's JPEG driver reports: its EXIF_Orientation, 1 without.
int GdalOrientation(const std::string& path) {
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    EXPECT_NE(ds, nullptr);
    if (ds == nullptr) return -1;
    const char* value = GDALGetMetadataItem(ds, "EXIF_Orientation", nullptr);
    // A missing item counts as 1, the EXIF value for an image stored as it is shown. The -1 above
    // lies outside EXIF's range of 1 to 8, so a failed open cannot pass for an orientation.
    const int o = value != nullptr ? std::atoi(value) : 1;
    GDALClose(ds);
    return o;
}

// `jpeg` with an APP1 block of `payload` right after its start marker.
std::string WithApp1(const std::string& jpeg, const std::string& payload) {
    // A JPEG block's length includes its own two bytes: the 32 bytes of BigEndianExif give 34,
    // written high byte first as 0x00 0x22.
    const std::size_t length = payload.size() + 2;
    std::string block = "\xff\xe1";
    block += static_cast<char>(length >> 8);
    block += static_cast<char>(length & 0xff);
    // The first two bytes are the start marker. Applied twice, the block added last comes first in
    // the file.
    return jpeg.substr(0, 2) + block + payload + jpeg.substr(2);
}

// An EXIF block of one directory entry: tag 274 (Orientation) of `type`
// and `count`, with `value`, in big-endian order.
std::string BigEndianExif(int type, int count, int value) {
    // The directory offset of 8 counts from the "MM", not from "Exif". A SHORT fills the first two
    // of the four value bytes, hence value and then two zeros; the last four zeros say that no
    // directory follows.
    const unsigned char b[] = {'E',  'x',
                               'i',  'f',
                               0,    0,
                               'M',  'M',
                               0,    42,
                               0,    0,
                               0,    8,
                               0,    1,
                               0x01, 0x12,
                               0,    static_cast<unsigned char>(type),
                               0,    0,
                               0,    static_cast<unsigned char>(count),
                               0,    static_cast<unsigned char>(value),
                               0,    0,
                               0,    0,
                               0,    0};
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
}

TEST(JpegRows, OrientationIsTheOneGdalReportsOrUnknown) {
    ReadyGdal();
    test::TempDir dir;
    // Written by GDAL with each orientation, and without EXIF.
    for (int o = 0; o <= 8; ++o) {
        SCOPED_TRACE(o);
        test::ImageSpec spec{"JPEG", 24, 16, 3};
        spec.samples.assign(24 * 16 * 3, 120);
        // For o = 0 no item is set, which is the case without EXIF.
        if (o > 0) spec.metadata = {"EXIF_Orientation=" + std::to_string(o)};
        const std::string path = dir.path("o.jpg");
        ASSERT_TRUE(test::WriteImage(path, spec));
        // Without an expected size the reader takes it from the file's header, checked below as 24
        // x 16.
        auto rows = JpegRows::Open(path);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->orientation(), GdalOrientation(path));
        EXPECT_EQ(rows->width(), 24);
        EXPECT_EQ(rows->height(), 16);
    }
    // Blocks laid out by hand: big-endian, and the ones left unknown.
    Encode(dir.path("plain.jpg"), {"4:2:0", 24, 16, 2, 2}, Picture(24, 16));
    // One encoded file is the base of all the cases, so they differ only in the blocks put in
    // front. "cut short" keeps 20 of the 32 bytes and so ends right after the entry's type, before
    // count and value.
    const std::string plain = test::ReadAll(dir.path("plain.jpg"));
    const struct {
        const char* name;
        std::string jpeg;
        int orientation;  // 0: unknown
    } cases[] = {
        {"big-endian", WithApp1(plain, BigEndianExif(3, 1, 3)), 3},
        {"a LONG", WithApp1(plain, BigEndianExif(4, 1, 3)), 0},
        {"two values", WithApp1(plain, BigEndianExif(3, 2, 3)), 0},
        {"cut short", WithApp1(plain, BigEndianExif(3, 1, 3).substr(0, 20)), 0},
        {"two EXIF blocks", WithApp1(WithApp1(plain, BigEndianExif(3, 1, 1)), BigEndianExif(3, 1, 1)), 0},
        {"no EXIF (XMP)", WithApp1(plain, std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 34)), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteAll(dir.path("hand.jpg"), c.jpeg);
        auto rows = JpegRows::Open(dir.path("hand.jpg"));
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->orientation(), c.orientation);
        // GDAL is asked only where the reader commits itself: 0 means unknown and has no
        // counterpart in GdalOrientation.
        if (c.orientation != 0) EXPECT_EQ(GdalOrientation(dir.path("hand.jpg")), c.orientation);
    }
}

}  // namespace
}  // namespace mz
