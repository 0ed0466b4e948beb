// The colour JPEG rows decoded straight through libjpeg are the samples GDAL
// gives for the same file, for the encodings scans come in; files it does not
// read in one pass are left to GDAL.
#include <gdal.h>
#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <random>
#include <string>
#include <vector>

#include "rasterio/jpeg_rows.h"
#include "rasterio/gdal_setup.h"
#include "support/test_files.h"

namespace mz {
namespace {

struct Encoding {
    const char* name;
    int width, height;
    int lumaH, lumaV;  // sampling factors of Y (Cb and Cr at 1 x 1)
    bool rgb = false;  // stored as RGB, not YCbCr
    unsigned restart = 0;
    bool arithmetic = false;
    bool progressive = false;
    bool grey = false;
};

// A picture with smooth areas, sharp lines and noise, as a scan has.
std::vector<std::uint8_t> Picture(int w, int h) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 3];
            const bool line = (x + 2 * y) % 23 < 3;
            p[0] = static_cast<std::uint8_t>(line ? 158 : 230 - x % 40 + random() % 8);
            p[1] = static_cast<std::uint8_t>(line ? 92 : 235 - y % 50 + random() % 8);
            p[2] = static_cast<std::uint8_t>(line ? 41 : 200 + (x * y) % 30);
        }
    return rgb;
}

void Encode(const std::string& path, const Encoding& e, const std::vector<std::uint8_t>& rgb) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(e.width);
    c.image_height = static_cast<JDIMENSION>(e.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    if (e.grey) jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    if (e.rgb) jpeg_set_colorspace(&c, JCS_RGB);
    if (!e.grey && !e.rgb) {
        c.comp_info[0].h_samp_factor = e.lumaH;
        c.comp_info[0].v_samp_factor = e.lumaV;
    }
    c.restart_interval = e.restart;
    c.arith_code = e.arithmetic ? TRUE : FALSE;
    if (e.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const std::size_t stride = static_cast<std::size_t>(e.width) * 3;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(&rgb[c.next_scanline * stride]);
        jpeg_write_scanlines(&c, &row, 1);
    }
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
            auto rows = JpegRows::Open(path, e.width, e.height);
            ASSERT_TRUE(rows);
            std::vector<std::uint8_t> got(expected.size());
            const std::size_t stride = static_cast<std::size_t>(e.width) * 3;
            for (int y = 0; y < e.height; y += strip) {
                ASSERT_EQ(rows->nextRow(), y);
                const int n = std::min(strip, e.height - y);
                ASSERT_TRUE(rows->read(n, got.data() + static_cast<std::size_t>(y) * stride));
            }
            EXPECT_TRUE(got == expected) << "strips of " << strip;
            EXPECT_FALSE(rows->read(1, got.data())) << "read beyond the last row";
        }
    }
}

TEST(JpegRows, LeavesToGdalWhatItDoesNotReadInOnePass) {
    test::TempDir dir;
    const std::string path = dir.path("scan.jpg");
    Encode(path, {"progressive", 40, 30, 2, 2, false, 0, false, true}, Picture(40, 30));
    EXPECT_FALSE(JpegRows::Open(path, 40, 30));
    Encode(path, {"grey", 40, 30, 1, 1, false, 0, false, false, true}, Picture(40, 30));
    EXPECT_FALSE(JpegRows::Open(path, 40, 30));
    Encode(path, {"4:2:0", 40, 30, 2, 2}, Picture(40, 30));
    EXPECT_FALSE(JpegRows::Open(path, 41, 30)) << "another size than expected";
    EXPECT_FALSE(JpegRows::Open(dir.path("missing.jpg"), 40, 30));
    test::WriteAll(dir.path("text.jpg"), "no JPEG at all");
    EXPECT_FALSE(JpegRows::Open(dir.path("text.jpg"), 40, 30));

    // Damaged data past the header: the rows before it are read, then the
    // reader says so and stays failed.
    Encode(path, {"4:2:0", 400, 300, 2, 2}, Picture(400, 300));
    const std::string whole = test::ReadAll(path);
    test::WriteAll(path, whole.substr(0, whole.size() / 2));
    auto rows = JpegRows::Open(path, 400, 300);
    ASSERT_TRUE(rows);
    std::vector<std::uint8_t> out(400 * 300 * 3);
    bool failed = false;
    for (int y = 0; y < 300 && !failed; y += 16) failed = !rows->read(16, out.data() + y * 400 * 3);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(rows->read(1, out.data()));
}

}  // namespace
}  // namespace mz
